// The document viewer's own load path: the local media table, then the response cache,
// then the network with the session token, storing what it downloads in both places so
// that a document opened once online can be read offline later. It shares the keys, the
// stores, the token rule and the reply checks of the media cache; its messages are its own,
// and it has no time limit: the student is watching it load.
import { MEDIA_CACHE_NAME, resolveMediaUrl } from '../media/media-cache';
import { mimeTypeOf, refusedReply } from '../media/media-reply';
import { originOf } from '../media/media-url';
import { requestWithToken } from '../media/token-request';
import { SERVER_BASE_URL } from '../server/server-base-url';
import { getToken } from '../session/session-token';
import type { LocalStore } from '../store/local-store';

export const DOCUMENT_HTML_MESSAGE =
  'The server returned an HTML page instead of a PDF. Check CORS headers and that the user has permission to access this document.';

export function documentStatusMessage(status: number): string {
  return `HTTP ${status} \u2014 could not download the document.`;
}

// The document's bytes, and whether they are kept on this computer for reading offline.
export interface LoadedDocument {
  bytes: Blob;
  kept: boolean;
}

async function download(url: string, cache: Cache, store: LocalStore): Promise<LoadedDocument> {
  const response = await requestWithToken(url, {
    serverOrigin: originOf(SERVER_BASE_URL) ?? '',
    readToken: getToken,
    fetch: (address, init) => fetch(address, init),
  });
  const contentType = response.headers.get('Content-Type');
  const refusal = refusedReply(response.status, contentType);
  if (refusal === 'status') throw new Error(documentStatusMessage(response.status));
  if (refusal === 'html') throw new Error(DOCUMENT_HTML_MESSAGE);
  const body = await response.blob();
  // Without a type in the header, the one the platform gave the body; else a PDF, since
  // that is what the viewer shows.
  const type = mimeTypeOf(contentType) || body.type || 'application/pdf';
  const bytes = new Blob([body], { type });
  // Both writes finish before the document is shown, so that the viewer can tell whether it
  // is kept. A document that arrived but could not be kept (a full disk) is still shown: the
  // student has it now, only not for later.
  try {
    await cache.put(url, new Response(bytes.slice(0, bytes.size, type), { status: 200, headers: { 'Content-Type': type } }));
    await store.media.put({ url, blob: bytes, cachedAt: Date.now(), mimeType: type });
    return { bytes, kept: true };
  } catch (failure) {
    console.warn(`the document ${url} arrived but could not be kept for offline use:`, failure instanceof Error ? failure.message : failure);
    return { bytes, kept: false };
  }
}

// The document's bytes, from wherever they are first found.
export async function loadDocument(url: string, store: LocalStore): Promise<LoadedDocument> {
  const resolved = resolveMediaUrl(url);
  const entry = await store.media.get(resolved);
  if (entry) return { bytes: entry.blob, kept: true };
  const cache = await caches.open(MEDIA_CACHE_NAME);
  const cached = await cache.match(resolved);
  // Read from the response cache only; it is not copied into the media table.
  if (cached) return { bytes: await cached.blob(), kept: true };
  return download(resolved, cache, store);
}
