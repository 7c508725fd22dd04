// Media files stream from the network into storage: a cut file and one too large for the
// free space keep nothing, and the course page's bar moves within a file as it arrives.
import type { Page } from '@playwright/test';
import { expect, test } from './support/content-server';

const FILES = {
  worksheet: '/uploads/fractions/fractions-worksheet.pdf',
  webm: '/uploads/fractions/cutting-a-pizza.webm',
  mp4: '/uploads/fractions/cutting-a-pizza.mp4',
  audio: '/uploads/fractions/three-eighths.ogg',
  wall: '/uploads/fractions/fraction-wall.png',
  places: '/uploads/fractions/place-values.jpg',
};

const downloadingBar = (page: Page) => page.getByRole('progressbar', { name: 'Downloading\u2026' });

// How many bytes each tier holds for the file (null for none), read through the page's own
// storage.
async function held(page: Page, url: string): Promise<{ cache: number | null; table: number | null }> {
  return page.evaluate(async (key) => {
    const response = await (await caches.open('learning-media-v1')).match(key);
    const cache = response ? (await response.arrayBuffer()).byteLength : null;
    const table = await new Promise<number | null>((resolve, reject) => {
      const open = indexedDB.open('LearningAppDB');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const request = open.result.transaction('media').objectStore('media').get(key);
        request.onsuccess = () => {
          open.result.close();
          resolve(request.result ? (request.result as { blob: Blob }).blob.size : null);
        };
        request.onerror = () => reject(request.error);
      };
    });
    return { cache, table };
  }, url);
}

test('a cut file and one too large for the free space store nothing, and the bar moves within a file as its bytes arrive', async ({ page, contentServer }) => {
  const { server, client } = contentServer;
  const size = async (path: string) => Number((await client.request('HEAD', path)).headers['content-length']);
  const webm = await size(FILES.webm);
  const mp4 = await size(FILES.mp4);
  // The free space fits two copies (one per tier) of the MP4 and of every smaller file, but
  // not of the WebM.
  expect(webm).toBeGreaterThan(mp4);
  for (const path of [FILES.worksheet, FILES.audio, FILES.wall, FILES.places]) expect(await size(path)).toBeLessThan(mp4);
  const free = 2 * mp4 + (webm - mp4);

  // Stands in for a nearly full disk: whatever the page has used, only `free` bytes are left.
  await page.addInitScript((room) => {
    const storage = navigator.storage;
    const estimate = storage.estimate.bind(storage);
    storage.estimate = async () => {
      const real = await estimate();
      return { ...real, quota: (real.usage ?? 0) + room };
    };
  }, free);
  await contentServer.signInPage(page);
  await page.goto('/courses');
  await page.locator('main a.course-card[href="/courses/7"]').click();

  // The MP4 (third of the course's eight media entries: two files are named twice, once
  // relatively and once absolutely) sends half of itself and is then held; the audio is cut off.
  await client.setMedia(FILES.mp4, { stallAfterBytes: mp4 / 2, times: 1 });
  await client.setMedia(FILES.audio, { dropAfterBytes: 4_096, times: 1 });
  await page.getByRole('button', { name: 'Download Course' }).click();
  // So little room left is said first; the student goes ahead.
  await page.getByRole('alertdialog').getByRole('button', { name: 'Download anyway' }).click();
  await client.waitForHeld(1);
  // Two entries done give 69, three give 73; half of the third stands between them:
  // 60 + (2.5 / 8) * 35 = 70.94.
  await expect(downloadingBar(page)).toHaveAttribute('aria-valuenow', '71');
  await client.releaseStalls();
  await expect(downloadingBar(page)).toHaveCount(0, { timeout: 20_000 });
  await expect(page.getByRole('status').filter({ hasText: 'could not be saved for offline use' })).toHaveText(
    '2 files could not be saved for offline use. Re-sync to try again.',
  );

  const holding: Record<string, { cache: number | null; table: number | null }> = {};
  const expected: typeof holding = {};
  for (const path of Object.values(FILES)) {
    holding[path] = await held(page, server.origin + path);
    const whole = await size(path);
    // The file held halfway arrived whole in both tiers.
    expected[path] = path === FILES.webm || path === FILES.audio ? { cache: null, table: null } : { cache: whole, table: whole };
  }
  expect(holding).toEqual(expected);
});
