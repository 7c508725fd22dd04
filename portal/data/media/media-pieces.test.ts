// A big file from a server that answers range requests arrives piece by piece and is held
// in the media table only once every piece is in; anything less leaves nothing held and no
// piece behind.
import { describe, expect, it } from 'vitest';
import { freshStore } from '../../../tests/unit-support/store-fixtures';
import { FakeCacheStorage } from '../../../tests/unit-support/fake-response-cache';
import type { FetchFunction } from '../server/api-client';
import { replyPart } from './byte-ranges';
import { MEDIA_CACHE_NAME, MediaCache } from './media-cache';
import { PIECE_BYTES } from './media-pieces';
import { nextPieceBytes, SMALLEST_PIECE_BYTES } from './piece-run';

const O = 'https://cms.example.test';
const URL_OF_FILE = `${O}/uploads/film.webm`;
const FILE = 'abcdefghij'; // ten bytes: pieces of four make 0-3, 4-7, 8-9
const PIECE = 4;

interface ServerRules {
  // What the server answers to a request for a part; the whole file when it returns undefined.
  part?: (start: number, end: number, call: number) => Response | Promise<Response> | undefined;
}

function fileServer(rules: ServerRules = {}, FILE = 'abcdefghij') {
  const ranges: (string | null)[] = [];
  const fetch: FetchFunction = async (_url, init) => {
    const range = (init.headers as Record<string, string> | undefined)?.Range ?? null;
    ranges.push(range);
    const headers: Record<string, string> = { 'Content-Type': 'video/webm', 'Accept-Ranges': 'bytes' };
    const asked = range && /^bytes=(\d+)-(\d+)$/.exec(range);
    if (asked) {
      const [start, end] = [Number(asked[1]), Number(asked[2])];
      const answer = rules.part ? await rules.part(start, end, ranges.length - 1) : undefined;
      if (answer) return answer;
      const body = FILE.slice(start, Math.min(end, FILE.length - 1) + 1);
      return new Response(new TextEncoder().encode(body), {
        status: 206,
        headers: { ...headers, 'Content-Range': `bytes ${start}-${start + body.length - 1}/${FILE.length}`, 'Content-Length': String(body.length) },
      });
    }
    return new Response(new TextEncoder().encode(FILE), { status: 200, headers: { ...headers, 'Content-Length': String(FILE.length) } });
  };
  return { fetch, ranges };
}

function setUp(rules: ServerRules = {}, idleLimitMs = 60_000, pieceBytes = PIECE) {
  const { store } = freshStore();
  const caches = new FakeCacheStorage();
  const server = fileServer(rules);
  const media = new MediaCache({
    baseUrl: `${O}/documents/api`,
    store,
    caches: () => caches.asCacheStorage(),
    readToken: async () => 'tok',
    fetch: server.fetch,
    now: () => 1_700_000_000_000,
    estimateStorage: async () => undefined,
    pieceBytes,
    idleLimitMs,
  });
  const held = async () => {
    const entry = await store.media.get(URL_OF_FILE);
    const cached = await (await caches.open(MEDIA_CACHE_NAME)).match(URL_OF_FILE);
    return {
      table: entry ? { body: await entry.blob.text(), type: entry.blob.type, mimeType: entry.mimeType } : null,
      responseCache: cached ? await cached.text() : null,
      pieces: (await store.mediaPieces.toArray()).length,
    };
  };
  return { store, media, ranges: server.ranges, held };
}

describe('a file larger than a piece', () => {
  it('is asked for piece by piece, and held whole in the media table with no piece left', async () => {
    const { media, ranges, held } = setUp();
    const figures: number[] = [];
    await media.cacheMedia('/uploads/film.webm', (received, size) => figures.push(received / size!));
    expect(ranges).toEqual(['bytes=0-3', 'bytes=4-7', 'bytes=8-9']);
    expect(await held()).toEqual({ table: { body: FILE, type: 'video/webm', mimeType: 'video/webm' }, responseCache: null, pieces: 0 });
    expect(figures).toEqual([0.4, 0.8, 1]);
    expect(await media.isHeld('/uploads/film.webm')).toBe(true);
    expect(await (await fetch(await media.getMediaSource('/uploads/film.webm'))).text()).toBe(FILE);
  });

  it.each([
    ['a file that fits in the first piece', {}, 16, ['bytes=0-15']],
    ['a server that answers the first piece with the whole file', { part: () => new Response(FILE, { status: 200, headers: { 'Content-Type': 'video/webm' } }) }, PIECE, ['bytes=0-3']],
    ['a range request refused by the platform (a server\'s cross-origin rules)', { part: () => Promise.reject(new TypeError('Load failed')) }, PIECE, ['bytes=0-3', null]],
    [
      'a part without a Content-Range the page may read',
      { part: () => new Response('abcd', { status: 206, headers: { 'Content-Type': 'video/webm' } }) },
      PIECE,
      ['bytes=0-3', null],
    ],
    ['a part other than the first', { part: () => new Response('efgh', { status: 206, headers: { 'Content-Range': 'bytes 4-7/10' } }) }, PIECE, ['bytes=0-3', null]],
    ['a first part longer than asked', { part: () => new Response('abcdef', { status: 206, headers: { 'Content-Range': 'bytes 0-5/10' } }) }, PIECE, ['bytes=0-3', null]],
  ] as [string, ServerRules, number, (string | null)[]][])('%s is held whole in both tiers, as any file', async (_case, rules, pieceBytes, asked) => {
    const { media, ranges, held } = setUp(rules, 60_000, pieceBytes);
    await media.cacheMedia('/uploads/film.webm');
    expect(ranges).toEqual(asked);
    expect(await held()).toEqual({ table: { body: FILE, type: 'video/webm', mimeType: 'video/webm' }, responseCache: FILE, pieces: 0 });
  });

  it.each([
    ['a later piece refused with 500', () => new Response('oops', { status: 500 }), 'Media fetch failed: https://cms.example.test/uploads/film.webm \u2014 HTTP 500'],
    ['a later piece lost to the network', () => Promise.reject(new TypeError('Load failed')), 'Load failed'],
    [
      'a later piece that is another part than asked',
      () => new Response('abcd', { status: 206, headers: { 'Content-Range': 'bytes 0-3/10' } }),
      'another part of https://cms.example.test/uploads/film.webm than the one asked for',
    ],
    [
      'a later piece cut short',
      () => new Response('ef', { status: 206, headers: { 'Content-Range': 'bytes 4-7/10' } }),
      'arrived cut short: 2 of 4 bytes',
    ],
    ['a later piece that is an HTML page', () => new Response('<html>', { status: 206, headers: { 'Content-Type': 'text/html', 'Content-Range': 'bytes 4-7/10' } }), 'returned HTML instead of a file'],
  ] as [string, () => Response | Promise<Response>, string][])('fails with %s, and nothing of it is held or left behind', async (_case, answer, message) => {
    const { media, held } = setUp({ part: (start) => (start === 4 ? answer() : undefined) });
    await expect(media.cacheMedia('/uploads/film.webm')).rejects.toThrow(message);
    expect(await held()).toEqual({ table: null, responseCache: null, pieces: 0 });
    expect(await media.isHeld('/uploads/film.webm')).toBe(false);
  });

  it('fails a piece that receives nothing for the idle limit, leaving nothing', async () => {
    // Two of the piece's four bytes arrive, then nothing more.
    const hanging = () =>
      new Response(
        new ReadableStream({
          start(controller) {
            controller.enqueue(new TextEncoder().encode('ef'));
          },
        }),
        { status: 206, headers: { 'Content-Range': 'bytes 4-7/10' } },
      );
    const { media, held } = setUp({ part: (start) => (start === 4 ? hanging() : undefined) }, 50);
    await expect(media.cacheMedia('/uploads/film.webm')).rejects.toThrow('received nothing for 0.05 s and was given up');
    expect(await held()).toEqual({ table: null, responseCache: null, pieces: 0 });
  });

  it('stops at once when the download is cancelled between pieces, leaving nothing', async () => {
    const cancel = new AbortController();
    const { media, ranges, held } = setUp({
      part: (start) => {
        if (start === 4) cancel.abort(new Error('The download was cancelled'));
        return undefined;
      },
    });
    await expect(media.cacheMedia('/uploads/film.webm', undefined, cancel.signal)).rejects.toThrow('The download was cancelled');
    expect(ranges).toEqual(['bytes=0-3', 'bytes=4-7']);
    expect(await held()).toEqual({ table: null, responseCache: null, pieces: 0 });
  });

  it("leaves no listener on the download's signal once its requests have ended", async () => {
    const { media } = setUp();
    const { signal } = new AbortController();
    const listening = new Set<unknown>();
    const add = signal.addEventListener.bind(signal);
    const remove = signal.removeEventListener.bind(signal);
    signal.addEventListener = (type: string, listener: EventListenerOrEventListenerObject, options?: AddEventListenerOptions | boolean) => {
      listening.add(listener);
      add(type, listener, options);
    };
    signal.removeEventListener = (type: string, listener: EventListenerOrEventListenerObject, options?: EventListenerOptions | boolean) => {
      listening.delete(listener);
      remove(type, listener, options);
    };
    await media.cacheMedia('/uploads/film.webm', undefined, signal);
    // Each of three requests listened while it ran; a big file's hundreds would otherwise
    // keep every request, and what it read, until the download ends.
    expect(listening.size).toBe(0);
  });

  it('drops the pieces an earlier download left when it was cut off, and takes none of them', async () => {
    const { store, media, held } = setUp();
    await store.mediaPieces.put({ key: [URL_OF_FILE, 0], url: URL_OF_FILE, blob: new Blob(['XXXX']) });
    await store.mediaPieces.put({ key: [URL_OF_FILE, 12], url: URL_OF_FILE, blob: new Blob(['stale']) });
    await store.mediaPieces.put({ key: [`${URL_OF_FILE}2`, 0], url: `${URL_OF_FILE}2`, blob: new Blob(['other']) });
    await media.cacheMedia('/uploads/film.webm');
    expect((await held()).table?.body).toBe(FILE);
    // Another file's pieces are its own download's.
    expect((await store.mediaPieces.toArray()).map((piece) => piece.key)).toEqual([[`${URL_OF_FILE}2`, 0]]);
  });
});

describe('the size of the next piece', () => {
  // A piece is read whole under the idle limit (60 s here), so it is sized to take about a
  // quarter of it at the rate the last one came.
  it.each([
    ['a fast link keeps the largest', PIECE_BYTES, 100, PIECE_BYTES],
    ['a link of 8 KB/s gets what it brings in 15 s', PIECE_BYTES, 131_072, 120_000],
    ['a link too slow even for that gets the smallest', SMALLEST_PIECE_BYTES, 600_000, SMALLEST_PIECE_BYTES],
    ['a link that has sped up grows the piece back, to the largest at most', SMALLEST_PIECE_BYTES, 500, PIECE_BYTES],
    ['a piece that took no measurable time', PIECE_BYTES, 0, PIECE_BYTES],
  ])('%s', (_case, lastBytes, tookMs, next) => {
    expect(nextPieceBytes(lastBytes, tookMs, 60_000, PIECE_BYTES)).toBe(next);
  });

  it('asks for smaller pieces when they come slowly, and still holds the whole file', async () => {
    // Each body read takes 30 ms of a 40 ms idle limit: a piece should take no more than
    // 10 ms, so the second asks for the smallest piece, and the last for what remains.
    const file = 'x'.repeat(200_000);
    const { store } = freshStore();
    let clock = 0;
    const server = fileServer(
      {
        part: (start, end) => {
          const body = file.slice(start, end + 1);
          // Nothing is read before the page asks for it.
          const slow = new ReadableStream<Uint8Array>(
            {
              pull(controller) {
                clock += 30;
                controller.enqueue(new TextEncoder().encode(body));
                controller.close();
              },
            },
            { highWaterMark: 0 },
          );
          return new Response(slow, { status: 206, headers: { 'Content-Type': 'video/webm', 'Content-Range': `bytes ${start}-${start + body.length - 1}/${file.length}` } });
        },
      },
      file,
    );
    const media = new MediaCache({
      baseUrl: `${O}/documents/api`,
      store,
      caches: () => new FakeCacheStorage().asCacheStorage(),
      readToken: async () => 'tok',
      fetch: server.fetch,
      now: () => clock,
      estimateStorage: async () => undefined,
      pieceBytes: 131_072,
      idleLimitMs: 40,
    });
    await media.cacheMedia('/uploads/film.webm');
    expect(server.ranges).toEqual(['bytes=0-131071', 'bytes=131072-196607', 'bytes=196608-199999']);
    expect((await store.media.get(URL_OF_FILE))?.blob.size).toBe(file.length);
  });
});

describe('byte ranges', () => {
  it.each([
    ['bytes 0-1048575/419430400', { start: 0, end: 1_048_575, total: 419_430_400 }],
    ['  Bytes 4-7/10 ', { start: 4, end: 7, total: 10 }],
    ['bytes 4-7/*', null],
    ['bytes */10', null],
    ['bytes 7-4/10', null],
    ['bytes 4-10/10', null],
    ['items 0-3/10', null],
    [null, null],
  ])('the part named by %j', (header, part) => {
    expect(replyPart(header)).toEqual(part);
  });
});
