// MediaCache: the media files of downloaded courses, held on the device in two tiers, the
// page's response cache "learning-media-v1" and the local store's "media" table, both
// keyed by the file's resolved absolute URL. A file counts as held when either tier has
// it; held files are never fetched again, refreshed or removed.
import { SERVER_BASE_URL } from '../server/server-base-url';
import { getToken } from '../session/session-token';
import type { LocalStore } from '../store/local-store';
import { pageStore } from '../store/page-store';
import { freeSpace, MediaFetchError, noRoomFailure, roomNeeded } from './media-reply';
import { requestMediaFile, type MediaReply, type ReceivedBytes } from './media-request';
import { originOf, resolveMediaUrlAgainst } from './media-url';
import { isFirstOfPieces, PIECE_BYTES, storeInPieces } from './media-pieces';
import { PIECE_WORKER_URL } from './piece-worker-url';
import { pieceWorkerRunner } from './piece-worker-runner';
import { pageStorageEstimate } from './storage-estimate';
import type { ByteRange } from './byte-ranges';
import type { FetchFunction } from '../server/api-client';

export const MEDIA_CACHE_NAME = 'learning-media-v1';
// A file that receives nothing for this long fails like any other failed file.
export const MEDIA_IDLE_LIMIT_MS = 60_000;

export interface MediaCacheOptions {
  baseUrl: string;
  store: LocalStore;
  // Looked up at each use, so a page without the response cache fails only when it is used.
  caches?: () => CacheStorage | undefined;
  readToken?: () => Promise<string | null>;
  fetch?: FetchFunction;
  idleLimitMs?: number;
  now?: () => number;
  // What the page's storage says it holds and may hold; undefined where it cannot tell.
  estimateStorage?: () => Promise<StorageEstimate | undefined>;
  // A file larger than this is fetched and stored in pieces of this size.
  pieceBytes?: number;
  // The script of the worker that runs a big file's pieces; null to run them in the page.
  pieceWorkerUrl?: string | null;
}

export class MediaCache {
  readonly #serverOrigin: string | null;
  readonly #caches: () => CacheStorage | undefined;
  readonly #readToken: () => Promise<string | null>;
  readonly #fetch: FetchFunction;
  readonly #idleLimitMs: number;
  readonly #now: () => number;
  readonly #estimateStorage: () => Promise<StorageEstimate | undefined>;

  readonly #options: MediaCacheOptions;

  constructor(options: MediaCacheOptions) {
    this.#options = options;
    this.#serverOrigin = originOf(options.baseUrl);
    this.#caches = options.caches ?? (() => globalThis.caches);
    this.#readToken = options.readToken ?? getToken;
    this.#fetch = options.fetch ?? ((url, init) => globalThis.fetch(url, init));
    this.#idleLimitMs = options.idleLimitMs ?? MEDIA_IDLE_LIMIT_MS;
    this.#now = options.now ?? Date.now;
    this.#estimateStorage = options.estimateStorage ?? (() => pageStorageEstimate(options.store));
  }

  resolve(u: string): string {
    return resolveMediaUrlAgainst(this.#options.baseUrl, u);
  }

  // Downloads the file unless either tier already holds it. onBytes hears of every arrival.
  // The request asks for the file's first piece: a server that answers range requests sends
  // no more than a piece, and a file larger than that is fetched and stored in pieces and
  // kept in the media table (media-pieces.ts); a server that does not sends the whole file.
  // A file that comes whole, in one piece or in one reply, goes into both tiers.
  async cacheMedia(u: string, onBytes?: ReceivedBytes, signal?: AbortSignal): Promise<void> {
    const url = this.resolve(u);
    const cache = await this.#openCache();
    if (await cache.match(url)) return;
    if (await this.#options.store.media.get(url)) return;
    const pieceBytes = this.#options.pieceBytes ?? PIECE_BYTES;
    // The pieces of one file go with the token read for the first of them.
    let token: Promise<string | null> | undefined;
    const readToken = () => (token ??= this.#readToken());
    const reply = await this.#firstReply(url, pieceBytes, readToken, onBytes, signal);
    if (!isFirstOfPieces(reply.part)) return this.#storeWhole(url, cache, reply);
    try {
      await this.#makeRoom(url, reply);
    } catch (error) {
      reply.cancel(error instanceof Error ? error : new Error(String(error)));
      throw error;
    }
    const workerUrl = this.#options.pieceWorkerUrl === undefined ? PIECE_WORKER_URL : this.#options.pieceWorkerUrl;
    const pieces = {
      store: this.#options.store,
      now: this.#now,
      pieceBytes,
      idleLimitMs: this.#idleLimitMs,
      request: (range: ByteRange) => this.#request(url, undefined, signal, range, readToken),
      ...(workerUrl !== null && typeof Worker === 'function'
        ? {
            runElsewhere: pieceWorkerRunner({
              scriptUrl: workerUrl,
              serverOrigin: this.#serverOrigin ?? '',
              readToken,
              databaseName: this.#options.store.databaseName,
              ...(signal ? { signal } : {}),
            }),
          }
        : {}),
    };
    await storeInPieces(url, { ...reply, part: reply.part }, pieces, onBytes);
  }

  // The reply to the request for the first piece; or, when the server's answer to it cannot
  // be used (a part other than the one asked for, or the platform refusing the range request
  // itself, as a server's cross-origin rules may), the reply to a plain request for the file.
  async #firstReply(url: string, pieceBytes: number, readToken: () => Promise<string | null>, onBytes?: ReceivedBytes, signal?: AbortSignal): Promise<MediaReply> {
    let reply: MediaReply;
    try {
      reply = await this.#request(url, onBytes, signal, { start: 0, end: pieceBytes - 1 }, readToken);
    } catch (error) {
      if (error instanceof MediaFetchError || signal?.aborted) throw error;
      return this.#request(url, onBytes, signal, undefined, readToken);
    }
    const part = reply.part;
    if (!reply.partial || (part?.start === 0 && part.end === Math.min(pieceBytes, part.total) - 1)) return reply;
    reply.cancel(new Error(`The server answered another part of ${url} than the first piece`));
    return this.#request(url, onBytes, signal, undefined, readToken);
  }

  // The file streams from the network into the response cache, which keeps an entry only
  // once its whole body has arrived; the media table then takes the cached copy's body,
  // which the platform hands over without reading it into memory.
  async #storeWhole(url: string, cache: Cache, reply: MediaReply): Promise<void> {
    try {
      await this.#makeRoom(url, reply);
      await cache.put(url, new Response(reply.body, { status: 200, headers: { 'Content-Type': reply.mimeType } }));
    } catch (error) {
      reply.cancel(error instanceof Error ? error : new Error(String(error)));
      // What this side failed the body for says more than what the storage reports.
      throw reply.failure() ?? error;
    }
    const cached = await cache.match(url);
    if (!cached) throw new Error(`The response cache lost ${url} as soon as it was stored`);
    const blob = await cached.blob();
    await this.#options.store.media.put({ url, blob, cachedAt: this.#now(), mimeType: reply.mimeType });
  }

  // A file that cannot fit fails before its body is read; one of unknown length is held
  // to what fits while it arrives.
  async #makeRoom(url: string, reply: MediaReply): Promise<void> {
    const free = freeSpace(await this.#estimateStorage());
    if (free === null) return;
    if (reply.size !== null && roomNeeded(reply.size) > free) throw noRoomFailure(url, roomNeeded(reply.size), free);
    const fits = Math.max(0, Math.floor(free / 2));
    reply.limitTo(fits, () => noRoomFailure(url, roomNeeded(fits), free, true));
  }

  // The response cache is asked first: it is the cheaper lookup and the one written first.
  async isHeld(u: string): Promise<boolean> {
    const url = this.resolve(u);
    const cache = await this.#openCache();
    if (await cache.match(url)) return true;
    return (await this.#options.store.media.get(url)) !== undefined;
  }

  // A new object URL for the local copy (the caller releases it), or the network URL when
  // neither tier holds the file. Never downloads, never writes.
  async getMediaSource(u: string): Promise<string> {
    const url = this.resolve(u);
    const entry = await this.#options.store.media.get(url);
    if (entry) return URL.createObjectURL(entry.blob);
    const cached = await (await this.#openCache()).match(url);
    if (cached) {
      const type = cached.headers.get('Content-Type') ?? '';
      // The cached body as the platform keeps it, labelled without copying its bytes.
      const blob = await cached.blob();
      return URL.createObjectURL(blob.slice(0, blob.size, type));
    }
    return url;
  }

  // The media request with the token rule and the idle limit.
  #request(url: string, onBytes?: ReceivedBytes, signal?: AbortSignal, range?: ByteRange, readToken = this.#readToken): Promise<MediaReply> {
    if (originOf(url) === null) return Promise.reject(new Error(`The media address "${url}" is not a URL`));
    return requestMediaFile(
      url,
      { serverOrigin: this.#serverOrigin ?? '', readToken, fetch: this.#fetch, idleLimitMs: this.#idleLimitMs, signal, range },
      onBytes,
    );
  }

  async #openCache(): Promise<Cache> {
    const caches = this.#caches();
    if (!caches) throw new Error('This page offers no response cache, so media files cannot be kept');
    return caches.open(MEDIA_CACHE_NAME);
  }
}

// The page's one MediaCache, on the page's store, response cache and session token.
export const pageMediaCache = new MediaCache({ baseUrl: SERVER_BASE_URL, store: pageStore });

export function resolveMediaUrl(u: string): string;
export function resolveMediaUrl(u: string | null | undefined): string | null | undefined;
export function resolveMediaUrl(u: string | null | undefined): string | null | undefined {
  return resolveMediaUrlAgainst(SERVER_BASE_URL, u);
}

export function cacheMedia(u: string, onBytes?: ReceivedBytes, signal?: AbortSignal): Promise<void> {
  return pageMediaCache.cacheMedia(u, onBytes, signal);
}

export function getMediaSource(u: string): Promise<string> {
  return pageMediaCache.getMediaSource(u);
}
