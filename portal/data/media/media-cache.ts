// MediaCache: the media files of downloaded courses, held on the device in two tiers, the
// page's response cache "learning-media-v1" and the local store's "media" table, both
// keyed by the file's resolved absolute URL. A file counts as held when either tier has
// it; held files are never fetched again, refreshed or removed.
import { SERVER_BASE_URL } from '../server/server-base-url';
import { getToken } from '../session/session-token';
import type { LocalStore } from '../store/local-store';
import { pageStore } from '../store/page-store';
import { fetchMediaFile, type MediaFile } from './media-request';
import { originOf, resolveMediaUrlAgainst } from './media-url';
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
}

export class MediaCache {
  private readonly serverOrigin: string | null;
  private readonly caches: () => CacheStorage | undefined;
  private readonly readToken: () => Promise<string | null>;
  private readonly fetch: FetchFunction;
  private readonly idleLimitMs: number;
  private readonly now: () => number;

  constructor(private readonly options: MediaCacheOptions) {
    this.serverOrigin = originOf(options.baseUrl);
    this.caches = options.caches ?? (() => globalThis.caches);
    this.readToken = options.readToken ?? getToken;
    this.fetch = options.fetch ?? ((url, init) => globalThis.fetch(url, init));
    this.idleLimitMs = options.idleLimitMs ?? MEDIA_IDLE_LIMIT_MS;
    this.now = options.now ?? Date.now;
  }

  resolve(u: string): string {
    return resolveMediaUrlAgainst(this.options.baseUrl, u);
  }

  // Downloads the file into both tiers unless either already holds it.
  async cacheMedia(u: string): Promise<void> {
    const url = this.resolve(u);
    const cache = await this.openCache();
    if (await cache.match(url)) return;
    if (await this.options.store.media.get(url)) return;
    const { blob, mimeType } = await this.download(url);
    await cache.put(url, new Response(blob, { status: 200, headers: { 'Content-Type': mimeType } }));
    await this.options.store.media.put({ url, blob, cachedAt: this.now(), mimeType });
  }

  // The response cache is asked first: it is the cheaper lookup and the one written first.
  async isHeld(u: string): Promise<boolean> {
    const url = this.resolve(u);
    const cache = await this.openCache();
    if (await cache.match(url)) return true;
    return (await this.options.store.media.get(url)) !== undefined;
  }

  // A new object URL for the local copy (the caller releases it), or the network URL when
  // neither tier holds the file. Never downloads, never writes.
  async getMediaSource(u: string): Promise<string> {
    const url = this.resolve(u);
    const entry = await this.options.store.media.get(url);
    if (entry) return URL.createObjectURL(entry.blob);
    const cached = await (await this.openCache()).match(url);
    if (cached) {
      const type = cached.headers.get('Content-Type') ?? '';
      return URL.createObjectURL(new Blob([await cached.arrayBuffer()], { type }));
    }
    return url;
  }

  // The media request with the token rule and the idle limit.
  private download(url: string): Promise<MediaFile> {
    if (originOf(url) === null) return Promise.reject(new Error(`The media address "${url}" is not a URL`));
    return fetchMediaFile(url, {
      serverOrigin: this.serverOrigin ?? '',
      readToken: this.readToken,
      fetch: this.fetch,
      idleLimitMs: this.idleLimitMs,
    });
  }

  private async openCache(): Promise<Cache> {
    const caches = this.caches();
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

export function cacheMedia(u: string): Promise<void> {
  return pageMediaCache.cacheMedia(u);
}

export function getMediaSource(u: string): Promise<string> {
  return pageMediaCache.getMediaSource(u);
}
