import { afterEach, describe, expect, it, vi } from 'vitest';
import { freshStore } from '../../../tests/unit-support/store-fixtures';
import { FakeCacheStorage } from '../../../tests/unit-support/fake-response-cache';
import type { LocalStore } from '../store/local-store';
import { MEDIA_CACHE_NAME, MediaCache } from './media-cache';
import type { FetchFunction } from '../server/api-client';

const O = 'https://cms.example.test';
const BASE = `${O}/documents/api`;
const FOREIGN = 'https://cdn.other.test';

interface Sent {
  url: string;
  init: RequestInit;
}

function recordingFetch(reply: (url: string, init: RequestInit) => Response | Promise<Response>) {
  const sent: Sent[] = [];
  const fetch: FetchFunction = async (url, init) => {
    sent.push({ url, init });
    return reply(url, init);
  };
  return { fetch, sent };
}

function fileReply(body = 'bytes', contentType: string | null = 'video/mp4') {
  // Bytes rather than a text, which would be labelled text/plain by the platform.
  return () => new Response(new TextEncoder().encode(body), { status: 200, headers: contentType === null ? {} : { 'Content-Type': contentType } });
}

function setUp(
  reply: (url: string, init: RequestInit) => Response | Promise<Response>,
  token: string | null = 'tok',
  idleLimitMs = 60_000,
  estimateStorage?: () => Promise<StorageEstimate | undefined>,
) {
  const { store } = freshStore();
  const caches = new FakeCacheStorage();
  const { fetch, sent } = recordingFetch(reply);
  const media = new MediaCache({
    baseUrl: BASE,
    store,
    caches: () => caches.asCacheStorage(),
    readToken: async () => token,
    fetch,
    idleLimitMs,
    now: () => 1_700_000_000_123,
    estimateStorage: estimateStorage ?? (async () => undefined),
  });
  return { store, caches, sent, media };
}

async function tiers(store: LocalStore, caches: FakeCacheStorage, url: string) {
  const cache = await caches.open(MEDIA_CACHE_NAME);
  const response = await cache.match(url);
  const entry = await store.media.get(url);
  return {
    cached: response ? { type: response.headers.get('Content-Type'), body: await response.text(), headers: [...response.headers.keys()] } : null,
    entry: entry ? { ...entry, blob: await entry.blob.text() } : null,
  };
}

describe('cacheMedia', () => {
  it('stores the file in both tiers under the resolved URL, with the MIME type and the time', async () => {
    const { store, caches, sent, media } = setUp(fileReply('video-bytes', 'video/mp4; codecs=avc1'));
    await media.cacheMedia('/uploads/a.mp4');
    expect(sent.map((entry) => entry.url)).toEqual([`${O}/uploads/a.mp4`]);
    expect(await tiers(store, caches, `${O}/uploads/a.mp4`)).toEqual({
      cached: { type: 'video/mp4', body: 'video-bytes', headers: ['content-type'] },
      entry: { url: `${O}/uploads/a.mp4`, blob: 'video-bytes', cachedAt: 1_700_000_000_123, mimeType: 'video/mp4' },
    });
  });

  it('stores a reply without a Content-Type with the empty MIME type', async () => {
    const { store, caches, media } = setUp(fileReply('raw', null));
    await media.cacheMedia('uploads/raw.bin');
    const { cached, entry } = await tiers(store, caches, `${O}/uploads/raw.bin`);
    expect(entry?.mimeType).toBe('');
    expect(cached?.type).toBe('');
  });

  it.each([
    ['held in the response cache', 'cache'],
    ['held only in the media table', 'table'],
  ])('makes no request for a file %s', async (_case, tier) => {
    const { store, caches, sent, media } = setUp(fileReply());
    const url = `${O}/uploads/a.mp4`;
    if (tier === 'cache') await (await caches.open(MEDIA_CACHE_NAME)).put(url, new Response('old'));
    else await store.media.put({ url, blob: new Blob(['old']), cachedAt: 1, mimeType: 'video/mp4' });
    await media.cacheMedia('/uploads/a.mp4');
    expect(sent).toEqual([]);
  });

  it('the same file named by a relative path and by its absolute URL is fetched once', async () => {
    const { sent, media } = setUp(fileReply());
    await media.cacheMedia('uploads/a.mp4');
    await media.cacheMedia(`${O}/uploads/a.mp4`);
    await media.cacheMedia('/uploads/a.mp4');
    expect(sent).toHaveLength(1);
  });

  it.each([
    ['a 404', () => new Response('missing', { status: 404 }), `Media fetch failed: ${O}/uploads/a.pdf \u2014 HTTP 404`],
    [
      'an HTML page with status 200',
      () => new Response('<html>Sign in</html>', { status: 200, headers: { 'Content-Type': 'text/html; charset=utf-8' } }),
      `Media fetch for ${O}/uploads/a.pdf returned HTML instead of a file. The CMS endpoint may require authentication or is redirecting to a login page. Check CORS headers and that the JWT has access to document endpoints.`,
    ],
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch')), 'Failed to fetch'],
  ])('%s fails with its message and stores nothing', async (_case, reply, message) => {
    const { store, caches, media } = setUp(reply as () => Response);
    await expect(media.cacheMedia('/uploads/a.pdf')).rejects.toThrow(message);
    expect(await tiers(store, caches, `${O}/uploads/a.pdf`)).toEqual({ cached: null, entry: null });
    expect(await media.isHeld('/uploads/a.pdf')).toBe(false);
  });

  it('an empty address fails without any request', async () => {
    const { sent, media } = setUp(fileReply());
    await expect(media.cacheMedia('')).rejects.toThrow('is not a URL');
    expect(sent).toEqual([]);
  });

  it('a response cache written before the media table failed still counts as held', async () => {
    const { store, sent, media } = setUp(fileReply());
    const put = vi.spyOn(store.media, 'put').mockRejectedValueOnce(new Error('QuotaExceededError'));
    await expect(media.cacheMedia('/uploads/a.mp4')).rejects.toThrow('QuotaExceededError');
    put.mockRestore();
    expect(await media.isHeld('/uploads/a.mp4')).toBe(true);
    await media.cacheMedia('/uploads/a.mp4');
    expect(sent).toHaveLength(1);
  });
});

describe('a file streamed into storage', () => {
  const URL_A = `${O}/uploads/a.mp4`;

  // A body of the given chunks that the platform reads only on demand, counting the reads,
  // and that then either ends or breaks like a dropped connection.
  function streamedReply(chunks: string[], options: { length?: number; breaks?: boolean } = {}) {
    const reads = { count: 0 };
    const reply = () => {
      let next = 0;
      const body = new ReadableStream<Uint8Array>(
        {
          pull(controller) {
            reads.count += 1;
            if (next < chunks.length) return controller.enqueue(new TextEncoder().encode(chunks[next++]!));
            if (options.breaks) return controller.error(new TypeError('network error'));
            controller.close();
          },
        },
        { highWaterMark: 0 },
      );
      const headers: Record<string, string> = { 'Content-Type': 'video/mp4' };
      if (options.length !== undefined) headers['Content-Length'] = String(options.length);
      return new Response(body, { headers });
    };
    return { reply, reads };
  }

  const free = (bytes: number) => async () => ({ usage: 1_000, quota: 1_000 + bytes });
  const ROOM_ERROR = 'is too large for the storage left on this computer';

  it.each([
    // Each held file is kept twice, so room for exactly two copies is enough.
    { case: 'an announced file with room for its two copies', chunks: ['abc', 'def'], length: 6, room: 12, outcome: 'stored' },
    { case: 'a file of unknown length with room for its two copies', chunks: ['abc', 'def'], room: 12, outcome: 'stored' },
    { case: 'a page that cannot tell its free space', chunks: ['abc', 'def'], length: 6, room: null, outcome: 'stored' },
    { case: 'a connection that breaks after some bytes', chunks: ['abc'], length: 6, breaks: true, room: null, outcome: 'network error' },
    // A compressed reply announces its compressed length and arrives decoded.
    { case: 'a body longer than its announced length', chunks: ['abc', 'def'], length: 4, room: 12, outcome: 'stored' },
    { case: 'an announced file larger than the room for two copies', chunks: ['abc', 'def'], length: 6, room: 11, outcome: `${ROOM_ERROR}: keeping it needs 0.0 MB` },
    { case: 'a file of unknown length that outgrows the room', chunks: ['abc', 'def'], room: 11, outcome: `${ROOM_ERROR}: keeping it needs more than` },
  ])('$case: $outcome', async ({ chunks, length, breaks, room, outcome }) => {
    const { reply } = streamedReply(chunks, { length, breaks });
    const { store, caches, media } = setUp(reply, 'tok', 60_000, room === null ? undefined : free(room));
    const result = await media.cacheMedia(URL_A).then(
      () => 'stored',
      (error: Error) => error.message,
    );
    if (outcome === 'stored') {
      expect(result).toBe('stored');
      expect(await tiers(store, caches, URL_A)).toMatchObject({ cached: { body: 'abcdef' }, entry: { blob: 'abcdef', mimeType: 'video/mp4' } });
    } else {
      expect(result).toContain(outcome);
      expect(await tiers(store, caches, URL_A)).toEqual({ cached: null, entry: null });
    }
  });

  it('a file announced too large fails before any of its body is read, with the room it needs and the room there is', async () => {
    const { reply, reads } = streamedReply(['x'], { length: 3 * 1_048_576 });
    const { store, caches, media } = setUp(reply, 'tok', 60_000, free(5 * 1_048_576));
    await expect(media.cacheMedia(URL_A)).rejects.toThrow(
      `Media file ${URL_A} is too large for the storage left on this computer: keeping it needs 6.0 MB and 5.0 MB is free`,
    );
    expect(reads.count).toBe(0);
    expect(await tiers(store, caches, URL_A)).toEqual({ cached: null, entry: null });
  });

  it('reports every arrival with the bytes so far and the announced length', async () => {
    const { reply } = streamedReply(['ab', 'cde', 'f'], { length: 6 });
    const { media } = setUp(reply);
    const heard: Array<[number, number | null]> = [];
    await media.cacheMedia(URL_A, (received, size) => heard.push([received, size]));
    expect(heard).toEqual([
      [2, 6],
      [5, 6],
      [6, 6],
    ]);
  });
});

describe('the media request and the session token', () => {
  // Every file is asked for by its first piece (a server that ignores it sends the whole file).
  const FIRST_PIECE = { Range: 'bytes=0-1048575' };

  it.each([
    ['a path on the content server, with a token', '/uploads/a.png', 'tok', { ...FIRST_PIECE, Authorization: 'Bearer tok' }, 'include', 'manual'],
    ['the server named by its absolute URL', `${O}/uploads/a.png`, 'tok', { ...FIRST_PIECE, Authorization: 'Bearer tok' }, 'include', 'manual'],
    ['the server without a token', '/uploads/a.png', null, FIRST_PIECE, 'include', 'manual'],
    ['another host', `${FOREIGN}/a.png`, 'tok', FIRST_PIECE, 'omit', 'follow'],
    ['another port of the same host', 'https://cms.example.test:8443/a.png', 'tok', FIRST_PIECE, 'omit', 'follow'],
    ['plain http to the same host', 'http://cms.example.test/a.png', 'tok', FIRST_PIECE, 'omit', 'follow'],
    ['a host that only starts like the server', 'https://cms.example.test.evil.test/a.png', 'tok', FIRST_PIECE, 'omit', 'follow'],
  ])('%s', async (_case, u, token, headers, credentials, redirect) => {
    const { sent, media } = setUp(fileReply(), token);
    await media.cacheMedia(u);
    expect(sent).toHaveLength(1);
    expect(sent[0]!.init.method).toBe('GET');
    expect(sent[0]!.init.headers).toEqual(headers);
    expect(sent[0]!.init.credentials).toBe(credentials);
    expect(sent[0]!.init.redirect).toBe(redirect);
  });

  it('a redirect from the server is followed by a second request that carries no token and no cookies', async () => {
    const redirect = { type: 'opaqueredirect', status: 0, headers: new Headers(), body: null } as unknown as Response;
    const { store, sent, media } = setUp((_url, init) => (init.redirect === 'manual' ? redirect : fileReply('moved')()));
    await media.cacheMedia('/uploads/moved.png');
    expect(sent.map(({ url, init }) => [url, init.headers, init.credentials, init.redirect])).toEqual([
      [`${O}/uploads/moved.png`, { ...FIRST_PIECE, Authorization: 'Bearer tok' }, 'include', 'manual'],
      [`${O}/uploads/moved.png`, FIRST_PIECE, 'omit', 'follow'],
    ]);
    expect(await (await store.media.get(`${O}/uploads/moved.png`))?.blob.text()).toBe('moved');
  });
});

describe('a stalled media file', () => {
  afterEach(() => vi.useRealTimers());

  // A body that delivers the given chunks at the given times (ms after the headers), then
  // hangs; aborting the request errors it, as the platform does.
  function tricklingReply(chunks: Array<[number, string]>) {
    return (_url: string, init: RequestInit) =>
      new Response(
        new ReadableStream<Uint8Array>({
          start(controller) {
            for (const [at, text] of chunks) setTimeout(() => controller.enqueue(new TextEncoder().encode(text)), at);
            init.signal?.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')));
          },
        }),
        { headers: { 'Content-Type': 'audio/ogg' } },
      );
  }

  // The outcome after each step of fake time, counted from the moment the request is sent
  // (the lookups in both tiers before it take real turns of the event loop).
  async function outcomeAfter(media: MediaCache, sent: Sent[], ms: number[]) {
    let outcome = 'pending';
    media.cacheMedia('/uploads/a.ogg').then(
      () => (outcome = 'stored'),
      (error: Error) => (outcome = error.message),
    );
    while (sent.length === 0) await new Promise((resolve) => setImmediate(resolve));
    const seen: string[] = [];
    for (const step of ms) {
      await vi.advanceTimersByTimeAsync(step);
      seen.push(outcome);
    }
    return seen;
  }

  it('fails once nothing has arrived for the idle limit, counted from the last arrival, and stores nothing', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { store, caches, sent, media } = setUp(tricklingReply([[50_000, 'part']]));
    const stalled = `Media fetch for ${O}/uploads/a.ogg received nothing for 60 s and was given up`;
    // The chunk at 50 s restarts the limit: the file fails at 110 s, not at 60 s.
    expect(await outcomeAfter(media, sent, [59_999, 50_000, 1])).toEqual(['pending', 'pending', stalled]);
    expect(await tiers(store, caches, `${O}/uploads/a.ogg`)).toEqual({ cached: null, entry: null });
  });

  it('a server that never answers fails after the idle limit', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const never = (_url: string, init: RequestInit) =>
      new Promise<Response>((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));
    const { sent, media } = setUp(never, 'tok', 60_000);
    expect(await outcomeAfter(media, sent, [59_999, 1])).toEqual(['pending', expect.stringContaining('received nothing for 60 s')]);
  });

  it('a file that keeps arriving is never given up, and leaves no timer behind', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const chunks: Array<[number, string]> = [[40_000, 'a'], [80_000, 'b'], [120_000, 'c']];
    const reply = (url: string, init: RequestInit) => {
      const response = tricklingReply(chunks)(url, init);
      // Ends the body after the last chunk.
      const reader = response.body!.getReader();
      let read = 0;
      return new Response(
        new ReadableStream<Uint8Array>({
          async pull(controller) {
            if (read === chunks.length) return controller.close();
            const { value } = await reader.read();
            read += 1;
            controller.enqueue(value!);
          },
        }),
        { headers: response.headers },
      );
    };
    const { store, sent, media } = setUp(reply);
    const stored = media.cacheMedia('/uploads/a.ogg');
    while (sent.length === 0) await new Promise((resolve) => setImmediate(resolve));
    await vi.advanceTimersByTimeAsync(130_000);
    await stored;
    expect(await (await store.media.get(`${O}/uploads/a.ogg`))?.blob.text()).toBe('abc');
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('getMediaSource', () => {
  it('returns the resolved network URL for a file not held, without any request', async () => {
    const { sent, media } = setUp(fileReply());
    expect(await media.getMediaSource('uploads/a.mp4')).toBe(`${O}/uploads/a.mp4`);
    expect(sent).toEqual([]);
  });

  it('returns a new object URL for each call on a held file, holding its bytes', async () => {
    const { media } = setUp(fileReply('held-bytes', 'video/webm'));
    await media.cacheMedia('/uploads/a.webm');
    const first = await media.getMediaSource('/uploads/a.webm');
    const second = await media.getMediaSource(`${O}/uploads/a.webm`);
    expect(first.startsWith('blob:')).toBe(true);
    expect(second.startsWith('blob:')).toBe(true);
    expect(first).not.toBe(second);
    URL.revokeObjectURL(first);
    URL.revokeObjectURL(second);
  });

  it.each([
    ['the media table', 'table', 'from-table'],
    ['only the response cache', 'cache', 'from-cache'],
  ])('reads the local copy from %s', async (_case, tier, body) => {
    const { store, caches, media } = setUp(fileReply());
    const url = `${O}/uploads/x.png`;
    if (tier === 'cache') await (await caches.open(MEDIA_CACHE_NAME)).put(url, new Response(body, { headers: { 'Content-Type': 'image/png' } }));
    else await store.media.put({ url, blob: new Blob([body], { type: 'image/png' }), cachedAt: 1, mimeType: 'image/png' });
    const source = await media.getMediaSource('/uploads/x.png');
    const { resolveObjectURL } = await import('node:buffer');
    const blob = resolveObjectURL(source);
    expect(await blob?.text()).toBe(body);
    expect(blob?.type).toBe('image/png');
    URL.revokeObjectURL(source);
  });

  it('fails when a tier cannot be read instead of falling back to the network', async () => {
    const { store, media } = setUp(fileReply());
    vi.spyOn(store.media, 'get').mockRejectedValueOnce(new Error('storage gone'));
    await expect(media.getMediaSource('/uploads/x.png')).rejects.toThrow('storage gone');
  });
});
