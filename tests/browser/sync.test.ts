import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { installStoreHarness, putRows, tableRows } from './support/store-harness';

const syncButton = (page: Page) => page.getByRole('button', { name: 'Sync content and progress with server' });
const statusLine = (page: Page) => page.locator('header p.sync-status[role="status"]');

function progress(courseId: string, lessonId: string, completedAt = 1_765_000_000_000) {
  return { courseId, lessonId, subject: '', topic: `Topic ${lessonId}`, completionPercent: 100, score: 90, completedAt, synced: 0 };
}

function result(courseId: string, score: number) {
  return { courseId, assessmentId: `${courseId}-1765000000000`, answers: [{ questionId: 'q1', answerId: 'a1', correct: true }], score, completedAt: 1_765_000_000_000, synced: 0 };
}

const downloaded = (id: string, title: string) => ({ id, title, grade: 6, subject: 'Maths', downloadedAt: 1_700_000_000_000 });

interface Layout {
  courses?: object[];
  progress?: object[];
  assessments?: object[];
}

// Signs in, lays the rows out in the page's database, then shows the progress page (inside
// the loaded page, so the frame with its Sync button is drawn) with the request log empty.
async function openWithRows(page: Page, contentServer: ContentServerFixture, rows: Layout): Promise<void> {
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'courses', rows.courses ?? []);
  await putRows(page, 'progress', rows.progress ?? []);
  await putRows(page, 'assessments', rows.assessments ?? []);
  await contentServer.client.clearRequests();
  await page.evaluate(() => {
    window.history.pushState(null, '', '/progress');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
  await expect(syncButton(page)).toBeEnabled();
}

async function syncAndWaitForEnd(page: Page): Promise<void> {
  await syncButton(page).click();
  // Disabled while it runs, enabled again when it has ended either way.
  await expect(syncButton(page)).toBeEnabled();
}

const syncedFlags = async (page: Page, table: 'progress' | 'assessments') => (await tableRows(page, table)).map((row) => [row.id, row.synced]);
// The course bundles asked for, in order; preflights left out.
async function courseFetches(contentServer: ContentServerFixture): Promise<string[]> {
  const { requests } = await contentServer.client.requests('course');
  return requests.filter((request) => !request.preflight).map((request) => new URL(request.url, 'https://x').pathname);
}

const uploadedIds = (batches: { records: unknown[] }[]) => batches.map((batch) => batch.records.map((record) => (record as { id: number }).id));

test('nothing to send and no downloaded course: no request at all, and the line says "Synced"', async ({ page, contentServer }) => {
  await openWithRows(page, contentServer, { courses: [{ id: '7', title: 'Listed only' }] });
  await expect(statusLine(page)).toHaveText('');
  await syncAndWaitForEnd(page);
  await expect(statusLine(page)).toHaveText(/^Synced \d/);
  expect((await contentServer.client.requests()).requests).toEqual([]);
});

test('three unsent progress rows go up as stored in one upload and are marked; no assessment upload', async ({ page, contentServer }) => {
  await openWithRows(page, contentServer, { progress: [progress('7', 'l1'), progress('7', 'l2'), progress('12', 'l1')] });
  await expect(statusLine(page)).toHaveText('3 not synced');
  // A double press is one sync.
  await syncButton(page).dblclick();
  await expect(statusLine(page)).toHaveText(/^Synced \d/);

  const uploads = await contentServer.client.uploads();
  expect(uploads.progress).toHaveLength(1);
  expect(uploads.progress[0]!.records).toEqual([
    { ...progress('7', 'l1'), id: 1 },
    { ...progress('7', 'l2'), id: 2 },
    { ...progress('12', 'l1'), id: 3 },
  ]);
  expect(uploads.assessments).toEqual([]);
  expect(await syncedFlags(page, 'progress')).toEqual([[1, 1], [2, 1], [3, 1]]);
  expect((await contentServer.client.requests()).counts).toEqual({ progress: 1 });
});

test('a row recorded while the upload is under way stays unsent and goes with the next sync', async ({ page, contentServer }) => {
  await openWithRows(page, contentServer, { progress: [progress('7', 'l1'), progress('7', 'l2')], assessments: [result('7', 50)] });
  await contentServer.client.setRoute('progress', { delayMs: 2_000, times: 1 });
  await syncButton(page).click();
  await expect.poll(async () => (await contentServer.client.requests('progress')).counts.progress ?? 0).toBe(1);
  await putRows(page, 'progress', [progress('7', 'l3')]);
  await expect(syncButton(page)).toBeEnabled();

  expect(await syncedFlags(page, 'progress')).toEqual([[1, 1], [2, 1], [3, 0]]);
  expect(await syncedFlags(page, 'assessments')).toEqual([[1, 1]]);
  await expect(statusLine(page)).toHaveText('1 not synced');

  await syncAndWaitForEnd(page);
  const uploads = await contentServer.client.uploads();
  expect(uploadedIds(uploads.progress)).toEqual([[1, 2], [3]]);
  expect(uploadedIds(uploads.assessments)).toEqual([[1]]);
  expect(await syncedFlags(page, 'progress')).toEqual([[1, 1], [2, 1], [3, 1]]);
  await expect(statusLine(page)).toHaveText(/^Synced \d/);
});

test('a failed progress upload marks nothing and stops: no assessment upload, no course fetched; the line keeps the failure until a sync succeeds', async ({ page, contentServer }) => {
  await openWithRows(page, contentServer, {
    courses: [downloaded('7', 'Fractions')],
    progress: [progress('7', 'l1')],
    assessments: [result('7', 50)],
  });
  await contentServer.client.setRoute('progress', { status: 500, times: 1 });
  await syncAndWaitForEnd(page);
  await expect(statusLine(page)).toHaveText('Sync failed: Request failed with status code 500');
  expect(await syncedFlags(page, 'progress')).toEqual([[1, 0]]);
  expect(await syncedFlags(page, 'assessments')).toEqual([[1, 0]]);
  expect((await contentServer.client.requests()).counts).toEqual({ progress: 1 });

  await syncAndWaitForEnd(page);
  await expect(statusLine(page)).toHaveText(/^Synced \d/);
  expect(await syncedFlags(page, 'progress')).toEqual([[1, 1]]);
  expect(await syncedFlags(page, 'assessments')).toEqual([[1, 1]]);
  expect((await contentServer.client.requests()).counts).toMatchObject({ progress: 2, assessments: 1, course: 1 });
});

test('a failing course download stops the later ones; courses never downloaded are not fetched', async ({ page, contentServer }) => {
  // Course ids are texts: "12" comes before "7".
  await openWithRows(page, contentServer, { courses: [downloaded('7', 'Fractions'), downloaded('12', 'Cells'), { id: '3', title: 'Rivers' }] });
  await contentServer.client.setRoute('course', { status: 503, times: 1 });
  await syncAndWaitForEnd(page);
  await expect(statusLine(page)).toHaveText('Sync failed: Request failed with status code 503');
  expect(await courseFetches(contentServer)).toEqual(['/documents/api/courses/12']);

  await syncAndWaitForEnd(page);
  expect(await courseFetches(contentServer)).toEqual(['/documents/api/courses/12', '/documents/api/courses/12', '/documents/api/courses/7']);
  await expect(statusLine(page)).toHaveText(/^Synced \d/);
});

test('offline the button is disabled, says why, and a press does nothing; online again it is enabled', async ({ page, context, contentServer }) => {
  await openWithRows(page, contentServer, { progress: [progress('7', 'l1')] });
  const hint = page.locator('header').getByText('Sync needs a connection');
  await expect(hint).toHaveCount(0);
  await context.setOffline(true);
  await expect(syncButton(page)).toBeDisabled();
  await expect(hint).toBeVisible();
  await expect(syncButton(page)).toHaveAccessibleDescription('Sync needs a connection');
  await syncButton(page).click({ force: true });
  await context.setOffline(false);
  await expect(syncButton(page)).toBeEnabled();
  await expect(hint).toHaveCount(0);
  await expect(syncButton(page)).toHaveAccessibleDescription('');
  expect((await contentServer.client.requests()).requests).toEqual([]);
  expect(await syncedFlags(page, 'progress')).toEqual([[1, 0]]);
});

test('a course download on the course page disables the button with its spinner until it ends', async ({ page, contentServer }) => {
  await openWithRows(page, contentServer, { courses: [{ id: '7', title: 'Fractions and Decimals' }] });
  await contentServer.client.setRoute('course', { reply: 'stall', times: 1 });
  await page.getByRole('link', { name: 'Courses' }).click();
  await page.getByRole('link', { name: /Fractions and Decimals/ }).click();
  await page.getByRole('button', { name: 'Download Course' }).click();
  await contentServer.client.waitForHeld(1);
  await expect(syncButton(page)).toBeDisabled();
  await expect(syncButton(page).locator('svg.spin')).toHaveCount(1);
  await contentServer.client.releaseStalls();
  await expect(page.getByRole('button', { name: 'Re-sync' })).toBeVisible({ timeout: 20_000 });
  await expect(syncButton(page)).toBeEnabled();
  await expect(syncButton(page).locator('svg.spin')).toHaveCount(0);
});

test('a course download ending during a sync does not let a second sync send the same rows', async ({ page, contentServer }) => {
  await openWithRows(page, contentServer, { courses: [{ id: '7', title: 'Fractions and Decimals' }], progress: [progress('7', 'l1'), progress('7', 'l2')] });
  await contentServer.client.setRoute('progress', { reply: 'stall', times: 1 });
  await syncButton(page).click();
  await contentServer.client.waitForHeld(1);

  // The course page's own download starts and ends while the upload is held.
  await page.getByRole('link', { name: 'Courses' }).click();
  await page.getByRole('link', { name: /Fractions and Decimals/ }).click();
  await page.getByRole('button', { name: 'Download Course' }).click();
  await expect(page.getByRole('button', { name: 'Re-sync' })).toBeVisible({ timeout: 20_000 });
  // The shared status says the download succeeded, but this page's sync still runs.
  await expect(syncButton(page)).toBeDisabled();
  await syncButton(page).click({ force: true });

  await contentServer.client.releaseStalls();
  await expect(syncButton(page)).toBeEnabled();
  expect(uploadedIds((await contentServer.client.uploads()).progress)).toEqual([[1, 2]]);
  expect((await contentServer.client.requests()).counts.progress).toBe(1);
});
