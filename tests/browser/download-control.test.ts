// Downloads a student controls: the page-wide state seen again after leaving, "File n of m",
// "Cancel" that stops at once and keeps only whole files, a later download that fetches only
// what is missing, and a Sync that waits for a running download instead of racing it.
import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { goInside, mediaTable, responseCache, SERVER_ORIGIN } from './support/lesson-fixtures';
import { installStoreHarness, putRows, tableRows } from './support/store-harness';

const FRACTION_FILES = [
  '/uploads/fractions/fractions-worksheet.pdf',
  '/uploads/fractions/cutting-a-pizza.webm',
  '/uploads/fractions/cutting-a-pizza.mp4',
  '/uploads/fractions/three-eighths.ogg',
  '/uploads/fractions/fraction-wall.png',
  '/uploads/fractions/place-values.jpg',
];
const HELD = FRACTION_FILES[2]!;
const main = (page: Page) => page.locator('main');
const downloadingBar = (page: Page) => main(page).getByRole('progressbar', { name: 'Downloading\u2026' });
const cancelButton = (page: Page) => main(page).getByRole('button', { name: 'Cancel' });

async function openCourse(page: Page, contentServer: ContentServerFixture, courseId: string): Promise<void> {
  await contentServer.signInPage(page);
  await page.goto('/courses');
  await page.locator(`main a.course-card[href="/courses/${courseId}"]`).click();
  await expect(page.getByRole('link', { name: '\u2190 All courses' })).toBeVisible();
}

const heldUrls = async (page: Page) => ({
  table: (await mediaTable(page)).map((row) => row.url.slice(SERVER_ORIGIN.length)).sort(),
  cache: (await responseCache(page)).map((row) => row.url.slice(SERVER_ORIGIN.length)).sort(),
});

test('cancel mid-file: the state follows the student away and back, the cut file is not kept, and the next download fetches only what is missing', async ({ page, contentServer }) => {
  const { client } = contentServer;
  await openCourse(page, contentServer, '7');
  await installStoreHarness(page);
  // The third file sends its headers and a little of its body, then holds.
  await client.setMedia(HELD, { stallAfterBytes: 64, times: 1 });
  await main(page).getByRole('button', { name: 'Download Course' }).click();
  await expect(main(page).getByText('File 3 of 8')).toBeVisible();
  const results = await new AxeBuilder({ page }).include('main').analyze();
  expect(results.violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')).toEqual([]);

  // Away and back: the list's card and then the page show the running download again.
  await goInside(page, '/courses');
  await expect(page.locator('main a.course-card[href="/courses/7"]').getByRole('progressbar', { name: 'Downloading\u2026' })).toBeVisible();
  await goInside(page, '/courses/7');
  await expect(downloadingBar(page)).toBeVisible();
  await expect(main(page).getByText('File 3 of 8')).toBeVisible();
  await expect(main(page).getByRole('button', { name: 'Re-sync' })).toBeDisabled();

  await cancelButton(page).click();
  await expect(downloadingBar(page)).toHaveCount(0);
  // The records were stored before the files: the course is downloaded, with two whole files.
  await expect(main(page).getByRole('button', { name: 'Re-sync' })).toBeEnabled();
  expect(await heldUrls(page)).toEqual({ table: FRACTION_FILES.slice(0, 2).sort(), cache: FRACTION_FILES.slice(0, 2).sort() });
  await expect(page.locator('header p.sync-status[role="status"]')).not.toContainText('cancelled');

  await client.releaseStalls();
  await client.clearMedia();
  await client.clearRequests();
  await main(page).getByRole('button', { name: 'Re-sync' }).click();
  await expect(downloadingBar(page)).toHaveCount(0, { timeout: 20_000 });
  await expect(main(page).getByRole('button', { name: 'Re-sync' })).toBeEnabled();
  expect(Object.keys((await client.requests()).mediaCounts).sort()).toEqual(FRACTION_FILES.slice(2).sort());
  expect((await heldUrls(page)).table).toEqual([...FRACTION_FILES].sort());
});

test('cancel before the records arrive leaves the course as it was: not downloaded, nothing stored', async ({ page, contentServer }) => {
  const { client } = contentServer;
  await openCourse(page, contentServer, '7');
  await client.setRoute('course', { reply: 'stall', times: 1 });
  await main(page).getByRole('button', { name: 'Download Course' }).click();
  await client.waitForHeld(1);
  await cancelButton(page).click();
  await expect(downloadingBar(page)).toHaveCount(0);
  await expect(main(page).getByRole('button', { name: 'Download Course' })).toBeEnabled();
  await client.releaseStalls();
  await expect(main(page).getByRole('button', { name: 'Download Course' })).toBeEnabled();
  await expect(main(page).locator('a.lesson-row')).toHaveCount(0);
  await installStoreHarness(page);
  expect(await heldUrls(page)).toEqual({ table: [], cache: [] });
});

test('a download started while a Sync runs: the Sync waits for it instead of downloading the course beside it', async ({ page, contentServer }) => {
  const { client } = contentServer;
  await openCourse(page, contentServer, '7');
  await main(page).getByRole('button', { name: 'Download Course' }).click();
  await expect(main(page).getByRole('button', { name: 'Re-sync' })).toBeEnabled({ timeout: 20_000 });
  await installStoreHarness(page);
  // Unsent work, whose upload holds the Sync before it reaches the courses.
  await putRows(page, 'progress', [{ courseId: '7', lessonId: 'x', subject: '', topic: 'x', completionPercent: 100, score: 100, completedAt: 1, synced: 0 }]);
  await client.setRoute('progress', { reply: 'stall', times: 1 });
  await client.setMedia(HELD, { reply: 'stall', times: 1 });
  // Every file is held already; a cleared file makes the page's download fetch again.
  await page.evaluate(async (url) => {
    await (await caches.open('learning-media-v1')).delete(url);
    const open = indexedDB.open('LearningAppDB');
    await new Promise((resolve) => (open.onsuccess = resolve));
    const transaction = open.result.transaction('media', 'readwrite');
    transaction.objectStore('media').delete(url);
    await new Promise((resolve) => (transaction.oncomplete = resolve));
    open.result.close();
  }, SERVER_ORIGIN + HELD);
  await client.clearRequests();

  await page.getByRole('button', { name: 'Sync content and progress with server' }).click();
  await client.waitForHeld(1, { target: 'progress' });
  await main(page).getByRole('button', { name: 'Re-sync' }).click();
  await client.waitForHeld(2);
  await client.releaseStalls('progress');
  // Marked sent: the Sync's next step is the course, and it waits there.
  await expect.poll(async () => (await tableRows(page, 'progress')).map((row) => row.synced)).toEqual([1]);
  const bundleRequests = async () => (await client.requests('course')).requests.filter((request) => !request.preflight);
  expect(await bundleRequests()).toHaveLength(1);
  await expect(downloadingBar(page)).toBeVisible();

  await client.releaseStalls();
  await expect(page.locator('header p.sync-status[role="status"]')).toHaveText(/^Synced \d/, { timeout: 20_000 });
  expect(await bundleRequests()).toHaveLength(2);
  // The Sync's own download came after the page's had fetched the file: it fetched nothing.
  expect((await client.requests()).mediaCounts).toEqual({ [HELD]: 1 });
});
