// A seeded random schedule of recording, syncing and course downloads against a server that
// fails in every way it can: refused, dropped, stalled, too slow (run out on the page's
// clock), or storing the records and then losing its reply. Afterwards every record made
// here must be on the server, and no row may have been marked sent by a sync whose upload
// of it failed. Records the server received twice are counted by kind and reported: a lost
// reply after the server stored a batch must be sent again, and that is the only repeat
// this schedule can cause.
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { installStoreHarness, putRows, tableRows } from './support/store-harness';
import { seededRandom } from '../unit-support/seeded-random';

const SEED = Number(process.env.QUILLORN_FAULT_SEED ?? 20261216);
const ROUNDS = Number(process.env.QUILLORN_FAULT_ROUNDS ?? 80);

type Route = 'progress' | 'assessments' | 'course';
const FAULTS = ['none', 'status', 'drop', 'stall', 'stall-timeout', 'slow-reply-timeout', 'reply-lost'] as const;
type Fault = (typeof FAULTS)[number];

const syncButton = (page: Page) => page.getByRole('button', { name: 'Sync content and progress with server' });

async function bendRoute(contentServer: ContentServerFixture, route: Route, fault: Fault): Promise<void> {
  const client = contentServer.client;
  switch (fault) {
    case 'none':
      return;
    case 'status':
      await client.setRoute(route, { status: 503, times: 1 });
      return;
    // Chromium sends a request once more by itself when its connection closed before any
    // reply, so a lost connection reaches the page only when the second attempt is lost too.
    case 'drop':
      await client.setRoute(route, { reply: 'drop', times: 2 });
      return;
    case 'stall':
    case 'stall-timeout':
      await client.setRoute(route, { reply: 'stall', times: 1 });
      return;
    case 'slow-reply-timeout':
      // Status at once, the body long after: the records are stored, the reply never completes in time.
      await client.setRoute(route, { bodyDelayMs: 120_000, times: 1 });
      return;
    case 'reply-lost':
      if (route === 'course') await client.setRoute(route, { reply: 'drop', times: 2 });
      else await client.setRoute(route, { dropAfterStore: true, times: 2 });
  }
}

// Every record the server holds, per kind, as (local id -> times received).
async function received(contentServer: ContentServerFixture): Promise<Record<'progress' | 'assessments', Map<number, number>>> {
  const uploads = await contentServer.client.uploads();
  const count = (batches: { records: unknown[] }[]) => {
    const times = new Map<number, number>();
    for (const batch of batches) for (const record of batch.records) {
      const id = (record as { id: number }).id;
      times.set(id, (times.get(id) ?? 0) + 1);
    }
    return times;
  };
  return { progress: count(uploads.progress), assessments: count(uploads.assessments) };
}

async function flags(page: Page, table: 'progress' | 'assessments'): Promise<Map<number, number>> {
  return new Map((await tableRows(page, table)).map((row) => [row.id as number, row.synced as number]));
}

test(`seeded fault schedule (seed ${SEED}, ${ROUNDS} rounds): every record reaches the server, none is marked without an accepted upload`, async ({ page, contentServer }) => {
  test.setTimeout(15 * 60_000);
  const next = seededRandom(SEED);
  const pick = <T,>(items: readonly T[]): T => items[Math.floor(next() * items.length)]!;

  // The page's timers run on a clock the test can move, so the 30 s time limit is reached at once.
  await page.clock.install();
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'courses', [{ id: '12', title: 'Cells and Living Things', grade: '7', subject: 'Science', downloadedAt: 1_700_000_000_000 }]);
  await page.evaluate(() => {
    window.history.pushState(null, '', '/progress');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
  await expect(syncButton(page)).toBeEnabled();

  const schedule: string[] = [];
  // kind:id -> the fault of the round in which the server first stored it ('accepted' when the reply arrived).
  const firstArrival = new Map<string, string>();
  let made = 0;

  for (let round = 0; round < ROUNDS; round += 1) {
    const action = pick(['record', 'record', 'sync', 'sync', 'sync'] as const);
    if (action === 'record') {
      const kind = pick(['progress', 'assessments'] as const);
      const count = 1 + Math.floor(next() * 3);
      const rows = Array.from({ length: count }, () => {
        made += 1;
        return kind === 'progress'
          ? { courseId: '12', lessonId: `l${made}`, subject: '', topic: `Topic ${made}`, completionPercent: 100, score: 80, completedAt: 1_765_000_000_000 + made, synced: 0 }
          : { courseId: '12', assessmentId: `12-${made}`, answers: [], score: 50, completedAt: 1_765_000_000_000 + made, synced: 0 };
      });
      await putRows(page, kind, rows);
      schedule.push(`record ${count} ${kind}`);
      continue;
    }

    const before = { progress: await flags(page, 'progress'), assessments: await flags(page, 'assessments') };
    // Bend a route this sync will reach: an upload only when there is something to send.
    const waiting = (kind: 'progress' | 'assessments') => [...before[kind].values()].includes(0);
    const route = pick([...(waiting('progress') ? ['progress' as const] : []), ...(waiting('assessments') ? ['assessments' as const] : []), 'course' as const]);
    const fault = pick(FAULTS);
    schedule.push(`sync, ${route}: ${fault}`);
    const entry = schedule.length - 1;
    const receivedBefore = await received(contentServer);
    await bendRoute(contentServer, route, fault);
    await syncButton(page).click();

    // A bent route only bites if the sync reaches it; whether it did shows in the request log.
    const reached = async () => ((await contentServer.client.requests(route)).counts[route] ?? 0) > 0;
    if (fault === 'stall' || fault === 'stall-timeout' || fault === 'slow-reply-timeout') {
      await expect.poll(async () => (await reached()) || (await syncButton(page).isEnabled())).toBe(true);
      if (await reached()) {
        if (fault === 'stall') {
          await contentServer.client.waitForHeld(1);
          await contentServer.client.releaseStalls();
        } else {
          if (fault === 'stall-timeout') await contentServer.client.waitForHeld(1);
          await page.clock.fastForward(31_000);
        }
      }
    }
    await expect(syncButton(page)).toBeEnabled({ timeout: 60_000 });
    // Whether the client saw the failure: the browser itself may send a request again when its
    // connection dropped before any reply, and then the second attempt is the one answered.
    const failed = (await page.locator('header p.sync-status').textContent())?.startsWith('Sync failed') ?? false;
    expect(failed, `round ${round} (${schedule.at(-1)}) failed without a fault that bit`).toBe(failed && fault !== 'none' && fault !== 'stall');
    await contentServer.client.clearRoute(route);
    await contentServer.client.releaseStalls();
    await contentServer.client.clearRequests();

    // No row is marked by a sync whose upload of it failed, nor by a sync that stopped before it.
    const after = { progress: await flags(page, 'progress'), assessments: await flags(page, 'assessments') };
    if (failed) schedule[entry] += ' (failed)';
    const failedAt = failed ? route : null;
    const unchanged = (kind: 'progress' | 'assessments') => expect(Object.fromEntries(after[kind]), `${kind} marks in round ${round} (${schedule.at(-1)})`).toEqual(Object.fromEntries(before[kind]));
    if (failedAt === 'progress') {
      unchanged('progress');
      unchanged('assessments');
    } else if (failedAt === 'assessments') unchanged('assessments');
    // A sync that went through marked everything that was waiting.
    if (!failed) for (const kind of ['progress', 'assessments'] as const) expect([...after[kind].values()].every((synced) => synced === 1)).toBe(true);

    // Every row marked sent is on the server; note under which fault each record first arrived.
    const server = await received(contentServer);
    for (const kind of ['progress', 'assessments'] as const) {
      for (const [id, synced] of after[kind]) if (synced === 1) expect(server[kind].has(id), `${kind} ${id} marked but never received`).toBe(true);
      for (const id of server[kind].keys()) if (!receivedBefore[kind].has(id)) firstArrival.set(`${kind}:${id}`, fault === 'none' || route !== kind ? 'accepted' : failed ? fault : `${fault}, resent by the browser`);
    }
  }
  // A last sync on a well server sends whatever is left.
  await syncButton(page).click();
  await expect(syncButton(page)).toBeEnabled({ timeout: 60_000 });
  await expect(page.locator('header p.sync-status')).toHaveText(/^Synced \d/);

  const server = await received(contentServer);
  const local = { progress: await flags(page, 'progress'), assessments: await flags(page, 'assessments') };
  // Repeats per kind, by what happened when the server first stored the record.
  const duplicates: Record<string, Record<string, number>> = { progress: {}, assessments: {} };
  for (const kind of ['progress', 'assessments'] as const) {
    for (const [id, synced] of local[kind]) {
      expect(synced, `${kind} ${id} still unsent`).toBe(1);
      expect(server[kind].get(id) ?? 0, `${kind} ${id} never reached the server`).toBeGreaterThan(0);
    }
    for (const [id, times] of server[kind]) {
      if (times < 2) continue;
      const cause = firstArrival.get(`${kind}:${id}`) ?? 'final sync';
      duplicates[kind]![cause] = (duplicates[kind]![cause] ?? 0) + times - 1;
    }
  }
  // A repeat is only ever the resend of a batch whose reply was lost after the server stored it.
  for (const kind of ['progress', 'assessments'] as const) {
    for (const cause of Object.keys(duplicates[kind]!)) expect(cause).toMatch(/^(reply-lost|slow-reply-timeout)/);
  }
  expect(local.progress.size + local.assessments.size).toBe(made);
  test.info().annotations.push({ type: 'schedule', description: schedule.join('; ') });
  test.info().annotations.push({ type: 'duplicates', description: JSON.stringify(duplicates) });
  console.log(`fault schedule seed ${SEED}: ${schedule.join('; ')}`);
  console.log(`records made ${made}; duplicates received by the server: ${JSON.stringify(duplicates)}`);
});
