// Interim media cache surface for the lesson views: address resolution, the token rule
// and the local lookup. The media cache proper (with cacheMedia) replaces this file.
import { getToken } from '../session/session-token';
import { SERVER_BASE_URL } from '../server/server-calls';
import { pageStore } from '../store/page-store';
import type { LocalStore } from '../store/local-store';

export const MEDIA_CACHE_NAME = 'learning-media-v1';

export function serverOrigin(baseUrl: string = SERVER_BASE_URL): string {
  return baseUrl.replace(/\/api\/?$/, '').replace(/\/documents\/?$/, '');
}

export function resolveMediaUrl(path: string): string {
  if (!path) return path;
  if (/^https?:\/\//i.test(path)) return path;
  return serverOrigin() + (path.startsWith('/') ? '' : '/') + path;
}

// The bearer token goes only to the content server itself, never to another host a
// lesson happens to name.
export async function mediaRequestHeaders(url: string): Promise<Record<string, string>> {
  const token = await getToken();
  let sameServer = false;
  try {
    sameServer = new URL(url).origin === new URL(SERVER_BASE_URL).origin;
  } catch {
    sameServer = false;
  }
  return token && sameServer ? { Authorization: `Bearer ${token}` } : {};
}

export async function getMediaSource(path: string, store: LocalStore = pageStore): Promise<string> {
  const url = resolveMediaUrl(path);
  const entry = await store.media.get(url);
  if (entry) return URL.createObjectURL(entry.blob);
  const cache = await caches.open(MEDIA_CACHE_NAME);
  const cached = await cache.match(url);
  if (cached) return URL.createObjectURL(new Blob([await cached.arrayBuffer()], { type: cached.headers.get('Content-Type') ?? '' }));
  return url;
}
