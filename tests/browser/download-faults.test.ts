// Repeated downloads of the large demo course under a seeded random schedule of media
// failures. Set QUILLORN_FAULT_SEED to replay a schedule.
import type { Page } from '@playwright/test';
import type { RouteBehaviour } from '../../tools/content-server';
import { expect, test } from './support/content-server';
import { installMediaHarness, type MediaHarnessWindow } from './support/media-harness';
import { seededRandom } from '../unit-support/seeded-random';

const SEED = Number(process.env.QUILLORN_FAULT_SEED ?? 20_261_216);
const ROUNDS = 4;
const FAULT_CHANCE = 0.4;
const COURSE = '3';

// Each kind of trouble a file can meet, and whether the file arrives in the end.
const FAULTS: Array<{ behaviour: RouteBehaviour; arrives: boolean }> = [
  { behaviour: { status: 500 }, arrives: false },
  { behaviour: { status: 404 }, arrives: false },
  { behaviour: { reply: 'html' }, arrives: false },
  { behaviour: { contentType: 'text/html; charset=utf-8' }, arrives: false },
  // The browser itself tries a request once more when the connection closes before any
  // reply (on a connection it had used before); and the media cache asks once more without
  // a range when its request for the first piece fails that way (to the page, a server
  // refusing range requests looks the same). So a file is asked for three or four times,
  // and a drop holds for four requests.
  { behaviour: { reply: 'drop', times: 4 }, arrives: false },
  { behaviour: { dropAfterBytes: 64 }, arrives: false },
  // Held until the test releases it, then answered in full.
  { behaviour: { reply: 'stall' }, arrives: true },
  { behaviour: { stallAfterBytes: 64 }, arrives: true },
];

type RunWindow = MediaHarnessWindow & { download?: { done: boolean; figures: number[]; error: string | null } };

async function startDownload(page: Page, baseUrl: string): Promise<void> {
  await page.evaluate(
    ([base, courseId]) => {
      const win = window as unknown as RunWindow;
      const { MediaCache, LocalStore, runCourseDownload, fetchCourseBundle } = win.mediaHarness;
      const store = new LocalStore();
      const media = new MediaCache({ baseUrl: base, store });
      const run = { done: false, figures: [] as number[], error: null as string | null };
      win.download = run;
      const deps = {
        store,
        fetchBundle: (id: string) => fetchCourseBundle(id),
        resolveMediaUrl: (u: string) => media.resolve(u),
        cacheMedia: (u: string) => media.cacheMedia(u),
        warn: () => {},
        now: Date.now,
        isCurrentSession: () => true,
      };
      runCourseDownload(deps, { account: 'student-1', generation: 0 }, courseId, (figure: number) => run.figures.push(figure)).then(
        () => (run.done = true),
        (error: Error) => {
          run.error = error.message;
          run.done = true;
        },
      );
    },
    [baseUrl, COURSE] as const,
  );
}

// What the page holds per file: the entry's size and type in each tier.
async function heldFiles(page: Page, urls: string[]): Promise<Record<string, { table: [number, string] | null; cache: [number, string] | null }>> {
  return page.evaluate(async (keys) => {
    const store = new (window as unknown as RunWindow).mediaHarness.LocalStore();
    const cache = await caches.open('learning-media-v1');
    const held: Record<string, { table: [number, string] | null; cache: [number, string] | null }> = {};
    for (const key of keys) {
      const entry = await store.media.get(key);
      const response = await cache.match(key);
      if (!entry && !response) continue;
      held[key] = {
        table: entry ? [entry.blob.size, entry.mimeType] : null,
        cache: response ? [(await response.arrayBuffer()).byteLength, response.headers.get('Content-Type') ?? ''] : null,
      };
    }
    return held;
  }, urls);
}

test('every download under random media failures completes, stores no failed reply, and the next fetches only what is missing', async ({ page, contentServer }) => {
  test.setTimeout(240_000);
  const { server, client } = contentServer;
  const next = seededRandom(SEED);
  const files = (await client.mediaFiles()).files.filter((file) => file.path.startsWith('/uploads/rivers/'));
  expect(files).toHaveLength(38);
  const truth = new Map<string, [number, string]>();
  for (const file of files) {
    const head = await client.request('HEAD', file.path);
    truth.set(server.origin + file.path, [Number(head.headers['content-length']), file.contentType]);
  }
  const urls = [...truth.keys()];

  await contentServer.signInPage(page);
  await installMediaHarness(page);
  let held = new Set<string>();

  for (let round = 1; round <= ROUNDS; round++) {
    await client.clearMedia();
    await client.clearRequests();
    const expectedToArrive = new Set(held);
    const dropped = new Set<string>();
    for (const file of files) {
      const url = server.origin + file.path;
      if (held.has(url)) continue;
      if (next() < FAULT_CHANCE) {
        const fault = FAULTS[Math.floor(next() * FAULTS.length)]!;
        await client.setMedia(file.path, { times: 1, ...fault.behaviour });
        if (fault.behaviour.reply === 'drop') dropped.add(file.path);
        if (fault.arrives) expectedToArrive.add(url);
      } else {
        expectedToArrive.add(url);
      }
    }

    await startDownload(page, server.baseUrl);
    // Release every held file as soon as the download waits on it, until the download ends.
    for (;;) {
      const finished = page.waitForFunction(() => (window as unknown as RunWindow).download?.done === true, undefined, { polling: 50, timeout: 60_000 }).then(() => 'done' as const);
      const stalled = client.waitForHeld(1, { timeoutMs: 60_000 }).then(() => 'held' as const, () => 'none' as const);
      const first = await Promise.race([finished, stalled]);
      if (first === 'done') break;
      if (first === 'held') await client.releaseStalls();
    }
    const run = await page.evaluate(() => (window as unknown as RunWindow).download!);
    expect(run.error, `round ${round} (seed ${SEED})`).toBeNull();
    expect(run.figures.at(-1)).toBe(100);

    const requested = (await client.requests()).mediaCounts;
    const missingBefore = urls.filter((url) => !held.has(url)).map((url) => url.slice(server.origin.length)).sort();
    expect(Object.keys(requested).sort(), `round ${round}: only missing files are fetched`).toEqual(missingBefore);
    const behaviours = (await client.mediaFiles()).behaviours;
    const repeated = Object.entries(requested).filter(([path, count]) => count !== 1 && !(dropped.has(path) && (count === 3 || count === 4)));
    expect(repeated.map(([path, count]) => [path, count, behaviours[path] ?? null])).toEqual([]);

    const holding = await heldFiles(page, urls);
    expect(Object.keys(holding).sort(), `round ${round} (seed ${SEED})`).toEqual([...expectedToArrive].sort());
    for (const [url, tiers] of Object.entries(holding)) {
      expect(tiers, url).toEqual({ table: truth.get(url), cache: truth.get(url) });
    }
    held = new Set(Object.keys(holding));
  }

  // Once nothing fails, one more download holds the whole course.
  await client.clearMedia();
  await startDownload(page, server.baseUrl);
  await page.waitForFunction(() => (window as unknown as RunWindow).download?.done === true, undefined, { polling: 50 });
  expect(Object.keys(await heldFiles(page, urls))).toHaveLength(38);
});
