import { readdirSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import type { Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { createServer, type Server } from 'node:https';
import type { AddressInfo } from 'node:net';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startContentServer, type RunningContentServer } from '../../tools/content-server';
import { expect, test } from './support/content-server';
import { cacheMediaInPage, installMediaHarness, tiersOf } from './support/media-harness';
import { openBlankPortalPage } from './support/session';

const FILE = '/uploads/thumbnails/fractions.svg';

// A second content server on another port: another origin, standing in for a foreign host.
// It also accepts the "null" origin that a browser sends after a cross-origin redirect.
async function startForeignServer(): Promise<{ server: RunningContentServer; dispose(): Promise<void> }> {
  const dataDir = await mkdtemp(path.join(tmpdir(), 'quillorn-foreign-server-'));
  const server = await startContentServer({ port: 0, dataDir, extraOrigins: ['null'] });
  return {
    server,
    async dispose() {
      await server.stop();
      await rm(dataDir, { recursive: true, force: true });
    },
  };
}

interface Redirector {
  origin: string;
  seen: Array<{ method: string; url: string; authorization: string | null }>;
  close(): Promise<void>;
}

// An HTTPS server that answers every GET with a redirect to the given address, logging
// what arrived, with the CORS headers the page needs to see the redirect at all.
async function startRedirector(keyPath: string, certPath: string, target: string): Promise<Redirector> {
  const seen: Redirector['seen'] = [];
  const server: Server = createServer({ key: await readFile(keyPath), cert: await readFile(certPath) }, (request, response) => {
    const origin = request.headers.origin ?? '';
    const cors = { 'Access-Control-Allow-Origin': origin, 'Access-Control-Allow-Credentials': 'true', Vary: 'Origin' };
    if (request.method === 'OPTIONS') {
      response.writeHead(204, { ...cors, 'Access-Control-Allow-Headers': 'authorization', 'Access-Control-Allow-Methods': 'GET' }).end();
      return;
    }
    seen.push({ method: request.method ?? '', url: request.url ?? '', authorization: request.headers.authorization ?? null });
    response.writeHead(302, { ...cors, Location: target }).end();
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `https://localhost:${(server.address() as AddressInfo).port}`,
    seen,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

test.describe('cacheMedia in the browser', () => {
  test('a file is stored in both tiers once; relative and absolute names share one key and the second makes no request', async ({ page, contentServer }) => {
    const { server, client } = contentServer;
    const token = await contentServer.signInPage(page);
    await installMediaHarness(page);
    await client.clearRequests();

    expect(await cacheMediaInPage(page, server.baseUrl, FILE)).toBeNull();
    expect(await cacheMediaInPage(page, server.baseUrl, `${server.origin}${FILE}`)).toBeNull();
    expect(await cacheMediaInPage(page, server.baseUrl, FILE.slice(1))).toBeNull();

    const { requests } = await client.requests('media');
    expect(requests.filter((request) => !request.preflight).map((request) => [request.url, request.authorization])).toEqual([[FILE, `Bearer ${token}`]]);
    const tiers = await tiersOf(page, `${server.origin}${FILE}`);
    expect(tiers.cached?.type).toBe('image/svg+xml');
    expect(tiers.entry?.mimeType).toBe('image/svg+xml');
    expect(tiers.entry?.size).toBe(tiers.cached?.size);
    expect(tiers.entry!.size).toBeGreaterThan(100);
  });

  test('a file held only in the media table makes no request', async ({ page, contentServer }) => {
    const { server, client } = contentServer;
    await contentServer.signInPage(page);
    await installMediaHarness(page);
    await page.evaluate(async (url) => {
      const store = new (window as unknown as import('./support/media-harness').MediaHarnessWindow).mediaHarness.LocalStore();
      await store.media.put({ url, blob: new Blob(['held']), cachedAt: 1, mimeType: 'image/svg+xml' });
    }, `${server.origin}${FILE}`);
    await client.clearRequests();
    expect(await cacheMediaInPage(page, server.baseUrl, FILE)).toBeNull();
    expect((await client.requests('media')).counts.media ?? 0).toBe(0);
    expect((await tiersOf(page, `${server.origin}${FILE}`)).cached).toBeNull();
  });

  test('404 and HTML replies store nothing and fail with their messages', async ({ page, contentServer }) => {
    const { server, client } = contentServer;
    await contentServer.signInPage(page);
    await installMediaHarness(page);

    const missing = `${server.origin}/uploads/thumbnails/none.svg`;
    expect(await cacheMediaInPage(page, server.baseUrl, '/uploads/thumbnails/none.svg')).toBe(`Media fetch failed: ${missing} \u2014 HTTP 404`);
    expect(await tiersOf(page, missing)).toEqual({ cached: null, entry: null });

    await client.setRoute('media', { reply: 'html' });
    expect(await cacheMediaInPage(page, server.baseUrl, FILE)).toBe(
      `Media fetch for ${server.origin}${FILE} returned HTML instead of a file. The CMS endpoint may require authentication or is redirecting to a login page. Check CORS headers and that the JWT has access to document endpoints.`,
    );
    expect(await tiersOf(page, `${server.origin}${FILE}`)).toEqual({ cached: null, entry: null });

    await client.setRoute('media', { reply: 'drop' });
    expect(await cacheMediaInPage(page, server.baseUrl, FILE)).toBe('Failed to fetch');
    expect(await tiersOf(page, `${server.origin}${FILE}`)).toEqual({ cached: null, entry: null });
  });

  test('the token goes to the content server only: not to another origin, nor across a redirect to one', async ({ page, contentServer }) => {
    const { server } = contentServer;
    const token = await contentServer.signInPage(page);
    await installMediaHarness(page);
    const foreign = await startForeignServer();
    const redirector = await startRedirector(server.keyPath, server.certPath, `${foreign.server.origin}/uploads/thumbnails/rivers.svg`);
    try {
      // A file on another host, named by a course of the content server.
      expect(await cacheMediaInPage(page, server.baseUrl, `${foreign.server.origin}${FILE}`)).toBeNull();
      // A content server (here the redirector) that sends the file elsewhere.
      expect(await cacheMediaInPage(page, `${redirector.origin}/documents/api`, '/uploads/moved.svg')).toBeNull();

      const arrived = foreign.server.state.log.list('media').filter((request) => !request.preflight);
      expect(arrived.map((request) => [request.url, request.authorization])).toEqual([
        [FILE, null],
        ['/uploads/thumbnails/rivers.svg', null],
      ]);
      // The redirector saw the token once, then the anonymous request that followed its redirect.
      expect(redirector.seen).toEqual([
        { method: 'GET', url: '/uploads/moved.svg', authorization: `Bearer ${token}` },
        { method: 'GET', url: '/uploads/moved.svg', authorization: null },
      ]);
      expect((await tiersOf(page, `${redirector.origin}/uploads/moved.svg`)).entry?.mimeType).toBe('image/svg+xml');
    } finally {
      await redirector.close();
      await foreign.dispose();
    }
  });
});

test('getMediaSource gives the network URL for a file not held and a playable local copy for a held one', async ({ page, contentServer }) => {
  const { server } = contentServer;
  await contentServer.signInPage(page);
  await openBlankPortalPage(page);
  await installMediaHarness(page);
  expect(await cacheMediaInPage(page, server.baseUrl, FILE)).toBeNull();
  const sources = await page.evaluate(async (base) => {
    const { MediaCache, LocalStore } = (window as unknown as import('./support/media-harness').MediaHarnessWindow).mediaHarness;
    const media = new MediaCache({ baseUrl: base, store: new LocalStore() });
    const held = await media.getMediaSource('/uploads/thumbnails/fractions.svg');
    const image = new Image();
    image.src = held;
    await image.decode();
    URL.revokeObjectURL(held);
    return { held: held.slice(0, 5), width: image.naturalWidth, missing: await media.getMediaSource('/uploads/thumbnails/rivers.svg') };
  }, server.baseUrl);
  expect(sources).toEqual({ held: 'blob:', width: expect.any(Number), missing: `${server.origin}/uploads/thumbnails/rivers.svg` });
  expect(sources.width).toBeGreaterThan(0);
});

// The worker script the served portal was built with.
function pieceWorkerScript(): string {
  const assets = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../build/browser-tests/dist/assets');
  const script = readdirSync(assets).find((name) => name.startsWith('media-piece-worker-') && name.endsWith('.js'));
  if (!script) throw new Error(`no media pieces worker in ${assets}`);
  return `/assets/${script}`;
}

const BIG_FILE = '/uploads/fractions/cutting-a-pizza.webm';

// Caches BIG_FILE in pieces of 16 KiB with the given worker script (null: in the page); the
// optional abortAt cancels the download once that many bytes have been reported.
async function cacheBigFile(page: Page, baseUrl: string, workerUrl: string | null, abortAt?: number) {
  return page.evaluate(
    async ([base, file, pieceWorkerUrl, abortAfter]) => {
      const { MediaCache, LocalStore } = (window as unknown as import('./support/media-harness').MediaHarnessWindow).mediaHarness;
      const store = new LocalStore();
      const media = new MediaCache({ baseUrl: base, store, pieceBytes: 16_384, pieceWorkerUrl });
      const cancel = new AbortController();
      const onBytes = (received: number) => {
        if (abortAfter !== null && received >= abortAfter) cancel.abort(new Error('The download was cancelled'));
      };
      const failure = await media.cacheMedia(file, onBytes, cancel.signal).then(
        () => null,
        (error: Error) => error.message,
      );
      const entry = await store.media.get(`${new URL(base).origin}${file}`);
      return {
        failure,
        bytes: entry ? [...new Uint8Array(await entry.blob.arrayBuffer())] : null,
        size: entry?.blob.size ?? null,
        piecesLeft: (await store.mediaPieces.toArray()).length,
        inResponseCache: (await (await caches.open('learning-media-v1')).match(`${new URL(base).origin}${file}`)) !== undefined,
      };
    },
    [baseUrl, BIG_FILE, workerUrl, abortAt ?? null] as const,
  );
}

test.describe('a file larger than a piece', () => {
  for (const [where, workerUrl, workers] of [
    ['in a worker', pieceWorkerScript(), 1],
    ['in the page', null, 0],
    ['in the page, when the worker cannot be loaded', '/assets/no-such-worker.js', 1],
  ] as const) {
    test(`arrives by range requests ${where} and is held whole in the database, its bytes as the server has them`, async ({ page, contentServer }) => {
      const { server, client } = contentServer;
      await contentServer.signInPage(page);
      await openBlankPortalPage(page);
      await installMediaHarness(page);
      await client.clearRequests();
      let started = 0;
      page.on('worker', () => started++);
      const outcome = await cacheBigFile(page, server.baseUrl, workerUrl);
      const original = (await client.request('GET', BIG_FILE)).bytes;
      expect(original.length).toBeGreaterThan(3 * 16_384);
      expect({ ...outcome, bytes: Buffer.from(outcome.bytes!).equals(original) }).toEqual({ failure: null, bytes: true, size: original.length, piecesLeft: 0, inResponseCache: false });
      // One request per piece of 16 KiB, the first piece's included, then the test's own.
      const log = await client.requests();
      expect(log.mediaCounts[BIG_FILE]).toBe(Math.ceil(original.length / 16_384) + 1);
      // Every piece, wherever it was fetched, carried the session token to the content server.
      const pieces = log.requests.filter((request) => !request.preflight && request.url === BIG_FILE && request.origin !== null);
      expect(pieces).toHaveLength(Math.ceil(original.length / 16_384));
      expect(new Set(pieces.map((request) => request.authorization))).toEqual(new Set([expect.stringMatching(/^Bearer \S+$/)]));
      expect((await tiersOf(page, `${server.origin}${BIG_FILE}`)).entry).toEqual({ mimeType: 'video/webm', size: outcome.size, cachedAt: expect.any(Number) });
      expect(started).toBe(workers);
    });
  }

  test('cancelled while a worker fetches its pieces, it stops at once and leaves nothing held and no piece behind', async ({ page, contentServer }) => {
    const { server, client } = contentServer;
    await contentServer.signInPage(page);
    await openBlankPortalPage(page);
    await installMediaHarness(page);
    await client.clearRequests();
    const outcome = await cacheBigFile(page, server.baseUrl, pieceWorkerScript(), 3 * 16_384);
    expect(outcome).toEqual({ failure: 'The download was cancelled', bytes: null, size: null, piecesLeft: 0, inResponseCache: false });
    // The pieces after the cancel were never asked for.
    const original = (await client.request('GET', BIG_FILE)).bytes;
    expect((await client.requests()).mediaCounts[BIG_FILE]).toBeLessThan(Math.ceil(original.length / 16_384));
    await expect.poll(() => page.workers().length).toBe(0);
  });
});
