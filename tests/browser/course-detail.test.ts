import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';

const FRACTION_FILES = [
  '/uploads/fractions/fractions-worksheet.pdf',
  '/uploads/fractions/cutting-a-pizza.webm',
  '/uploads/fractions/cutting-a-pizza.mp4',
  '/uploads/fractions/three-eighths.ogg',
  '/uploads/fractions/fraction-wall.png',
  '/uploads/fractions/place-values.jpg',
];

const downloadButton = (page: Page) => page.getByRole('button', { name: 'Download Course' });
const resyncButton = (page: Page) => page.getByRole('button', { name: 'Re-sync' });
const downloadingBar = (page: Page) => page.getByRole('progressbar', { name: 'Downloading\u2026' });
const lessonRows = (page: Page) => page.locator('main a.lesson-row');
const unsavedLine = (page: Page) => page.getByRole('status').filter({ hasText: 'could not be saved for offline use' });

// Opens a course page the way a student does: from its card on the course list, which
// also stores the listed courses locally.
async function openCourse(page: Page, contentServer: ContentServerFixture, courseId: string): Promise<void> {
  await contentServer.signInPage(page);
  await page.goto('/courses');
  await page.locator(`main a.course-card[href="/courses/${courseId}"]`).click();
  await expect(page.getByRole('link', { name: '\u2190 All courses' })).toBeVisible();
}

async function mediaEntryUrls(page: Page): Promise<string[]> {
  return page.evaluate(
    () =>
      new Promise<string[]>((resolve, reject) => {
        const open = indexedDB.open('LearningAppDB');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const request = open.result.transaction('media').objectStore('media').getAllKeys();
          request.onsuccess = () => {
            open.result.close();
            resolve((request.result as string[]).sort());
          };
          request.onerror = () => reject(request.error);
        };
      }),
  );
}

async function cachedUrls(page: Page): Promise<string[]> {
  return page.evaluate(async () => (await (await caches.open('learning-media-v1')).keys()).map((request) => request.url).sort());
}

function mediaRequestCount(counts: Record<string, number>): number {
  return Object.values(counts).reduce((sum, count) => sum + count, 0);
}

test('a download stores the course and every file once; a re-sync makes one request and fetches no file again', async ({ page, contentServer }) => {
  const { server, client } = contentServer;
  await openCourse(page, contentServer, '7');
  await expect(page.getByRole('heading', { level: 2 })).toHaveText('Fractions and Decimals');
  await client.clearRequests();

  await downloadButton(page).click();
  await expect(resyncButton(page)).toBeEnabled();
  await expect(downloadingBar(page)).toHaveCount(0);
  await expect(lessonRows(page).first()).toBeVisible();
  await expect(page.getByRole('progressbar', { name: 'Overall progress' })).toHaveAttribute('aria-valuenow', '0');
  await expect(page.getByRole('link', { name: 'Start Assessment' })).toHaveAttribute('href', '/courses/7/assessment');
  await expect(unsavedLine(page)).toHaveCount(0);

  const first = await client.requests();
  expect(first.counts.course).toBe(1);
  expect(Object.keys(first.mediaCounts).sort()).toEqual([...FRACTION_FILES].sort());
  expect(Object.values(first.mediaCounts).every((count) => count === 1)).toBe(true);
  const held = FRACTION_FILES.map((file) => server.origin + file).sort();
  expect(await mediaEntryUrls(page)).toEqual(held);
  expect(await cachedUrls(page)).toEqual(held);

  await client.clearRequests();
  await resyncButton(page).click();
  await expect(downloadingBar(page)).toHaveCount(0);
  await expect(resyncButton(page)).toBeEnabled();
  const again = await client.requests();
  expect(again.counts).toEqual({ course: 1 });
  expect(mediaRequestCount(again.mediaCounts)).toBe(0);
});

test('a file that fails is logged with its path as sent; the download completes and the page counts it until a re-sync holds it', async ({ page, contentServer }) => {
  const { client } = contentServer;
  const warnings: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'warning') warnings.push(message.text());
  });
  await openCourse(page, contentServer, '7');
  await client.setMedia('/uploads/fractions/three-eighths.ogg', { status: 404 });
  await client.setMedia('/uploads/fractions/fractions-worksheet.pdf', { reply: 'html' });

  await downloadButton(page).click();
  await expect(resyncButton(page)).toBeEnabled();
  await expect(unsavedLine(page)).toHaveText('2 files could not be saved for offline use. Re-sync to try again.');
  expect(warnings.filter((line) => line.startsWith('Could not cache media: ')).map((line) => line.split(' ').slice(0, 5).join(' '))).toEqual([
    'Could not cache media: /uploads/fractions/fractions-worksheet.pdf',
    'Could not cache media: /uploads/fractions/three-eighths.ogg',
  ]);

  await client.clearMedia();
  await client.clearRequests();
  await resyncButton(page).click();
  await expect(unsavedLine(page)).toHaveCount(0);
  await expect(resyncButton(page)).toBeEnabled();
  expect(Object.keys((await client.requests()).mediaCounts).sort()).toEqual(['/uploads/fractions/fractions-worksheet.pdf', '/uploads/fractions/three-eighths.ogg']);
});

test('going offline during a download: the button turns disabled and stays so after the download ends; the download is not cancelled', async ({ page, context, contentServer }) => {
  const { client } = contentServer;
  await openCourse(page, contentServer, '3');
  // The second file of the large course holds the download until released.
  await client.setMedia('/uploads/rivers/nile-flood.webm', { reply: 'stall', times: 1 });
  await downloadButton(page).click();
  await client.waitForHeld(1);
  await expect(downloadingBar(page)).toBeVisible();
  // The records are stored before the files are fetched, and the page follows them: the
  // course already shows as downloaded, its button disabled while the download runs.
  await expect(resyncButton(page)).toBeDisabled();
  await expect(lessonRows(page)).toHaveCount(3);

  await context.setOffline(true);
  await expect(resyncButton(page)).toBeDisabled();
  await client.releaseStalls();
  // Every file after the held one fails for want of a connection; the download still ends.
  await expect(downloadingBar(page)).toHaveCount(0, { timeout: 20_000 });
  await expect(resyncButton(page)).toBeDisabled();
  await expect(unsavedLine(page)).toContainText('could not be saved for offline use. Re-sync to try again.');
  await expect(lessonRows(page)).toHaveCount(3);

  await context.setOffline(false);
  await expect(resyncButton(page)).toBeEnabled();
  await resyncButton(page).click();
  await expect(unsavedLine(page)).toHaveCount(0, { timeout: 20_000 });
  await expect(resyncButton(page)).toBeEnabled();
});

test('the download bar draws the figure it writes in every frame, from the first to the last', async ({ page, contentServer }) => {
  await openCourse(page, contentServer, '3');
  // Read in every frame the page draws: the figure written above the bar, and how much of
  // the track the fill covers.
  await page.evaluate(() => {
    const samples: { written: number; drawn: number }[] = [];
    (window as unknown as { barSamples: typeof samples }).barSamples = samples;
    const look = () => {
      const track = document.querySelector('[role="progressbar"][aria-label="Downloading\u2026"]');
      const written = track?.parentElement?.querySelector('.progress-bar__labels span:last-child')?.textContent;
      if (track && written) {
        const fill = track.firstElementChild!;
        samples.push({ written: Number.parseFloat(written), drawn: (fill.getBoundingClientRect().width / track.getBoundingClientRect().width) * 100 });
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await downloadButton(page).click();
  await expect(resyncButton(page)).toBeEnabled({ timeout: 20_000 });
  const samples = await page.evaluate(() => (window as unknown as { barSamples: { written: number; drawn: number }[] }).barSamples);
  expect(new Set(samples.map((sample) => sample.written)).size).toBeGreaterThan(2);
  expect(samples.filter((sample) => Math.abs(sample.written - sample.drawn) > 0.5)).toEqual([]);
});

test('offline, the page says why "Re-sync" cannot be pressed, to the eye and to screen readers', async ({ page, context, contentServer }) => {
  await openCourse(page, contentServer, '12');
  await downloadButton(page).click();
  await expect(resyncButton(page)).toBeEnabled();
  const hint = page.locator('main').getByText('Re-sync needs a connection');
  await expect(hint).toHaveCount(0);

  await context.setOffline(true);
  await expect(resyncButton(page)).toBeDisabled();
  await expect(hint).toBeVisible();
  await expect(resyncButton(page)).toHaveAccessibleDescription('Re-sync needs a connection');
  const { violations } = await new AxeBuilder({ page }).analyze();
  expect(violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical').map((violation) => violation.id)).toEqual([]);

  await context.setOffline(false);
  await expect(resyncButton(page)).toBeEnabled();
  await expect(hint).toHaveCount(0);
  await expect(resyncButton(page)).toHaveAccessibleDescription('');
});

test('a failed bundle request leaves the page as it was and the button usable', async ({ page, contentServer }) => {
  const { client } = contentServer;
  await openCourse(page, contentServer, '12');
  await client.setRoute('course', { status: 500, times: 1 });
  await downloadButton(page).click();
  await expect(downloadButton(page)).toBeEnabled();
  await expect(downloadingBar(page)).toHaveCount(0);
  await expect(lessonRows(page)).toHaveCount(0);
  await downloadButton(page).click();
  await expect(resyncButton(page)).toBeEnabled();
});

test('the course page has no serious accessibility violation, before and after its download', async ({ page, contentServer }) => {
  await openCourse(page, contentServer, '12');
  await expect(downloadButton(page)).toBeEnabled();
  const check = async () => {
    const { violations } = await new AxeBuilder({ page }).analyze();
    return violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
      .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
  };
  expect(await check()).toEqual([]);
  await downloadButton(page).click();
  await expect(resyncButton(page)).toBeEnabled();
  await expect(lessonRows(page).first()).toBeVisible();
  expect(await check()).toEqual([]);
});
