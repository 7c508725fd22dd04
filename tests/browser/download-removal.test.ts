// What a downloaded course takes on this computer, and "Remove download": the account's
// download goes; the course's records and files only when no one else still holds it, and a
// file another downloaded course names stays. Works without a connection.
import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { goInside, lessonRow, mediaTable, putCachedResponse, putLessons, putMediaEntry, responseCache, SERVER_ORIGIN } from './support/lesson-fixtures';
import { DEMO_ACCOUNT } from './support/session';
import { installStoreHarness, putRows, tableRows, type StoreHarnessWindow } from './support/store-harness';

const MB = 1_048_576;
const file = (name: string) => `${SERVER_ORIGIN}/uploads/${name}`;
const removeButton = (page: Page) => page.locator('main .course-detail__actions').getByRole('button', { name: 'Remove download' });
const question = (page: Page) => page.getByRole('alertdialog');

// Course A names own.pdf and shared.webm; course B names shared.webm. Both held in both tiers.
async function layOut(page: Page, contentServer: ContentServerFixture, holders: { A: string[]; B: string[] }) {
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  for (const account of holders.A) await putRows(page, 'courses', [{ id: 'A', title: 'Course A', downloadedAt: 1 }], account);
  for (const account of holders.B) await putRows(page, 'courses', [{ id: 'B', title: 'Course B', downloadedAt: 1 }], account);
  await putLessons(page, [
    lessonRow({ id: 'a1', courseId: 'A', mediaUrls: [file('own.pdf'), file('shared.webm')] }),
    lessonRow({ id: 'a2', courseId: 'A', order: 2, mediaUrls: [file('shared.webm')] }),
    lessonRow({ id: 'b1', courseId: 'B', mediaUrls: [file('shared.webm')] }),
  ]);
  await page.evaluate(async () => {
    const store = (window as unknown as StoreHarnessWindow).quillornStore;
    await store.questions.put({ id: 'qa', courseId: 'A', text: 'Which?' });
    await store.answers.put({ id: 'xa', questionId: 'qa', text: 'This', isCorrect: true });
  });
  for (const [name, size, type] of [['own.pdf', 2 * MB, 'application/pdf'], ['shared.webm', MB, 'video/webm']] as const) {
    await putMediaEntry(page, file(name), Buffer.alloc(size), type);
    await putCachedResponse(page, file(name), Buffer.alloc(size), type);
  }
  await putRows(page, 'progress', [{ courseId: 'A', lessonId: 'a1', subject: '', topic: 'a1', completionPercent: 100, score: 100, completedAt: 1, synced: 0 }]);
}

async function courseContent(page: Page) {
  return page.evaluate(async () => {
    const store = (window as unknown as StoreHarnessWindow).quillornStore;
    return {
      lessons: (await store.lessons.toArray()).map((row) => row.id),
      questions: (await store.questions.toArray()).map((row) => row.id),
      answers: (await store.answers.toArray()).map((row) => row.id),
    };
  });
}

test('offline, removing the last holder\'s download frees the course but keeps the file another course names and the unsent work', async ({ page, context, contentServer }) => {
  await layOut(page, contentServer, { A: [DEMO_ACCOUNT], B: [DEMO_ACCOUNT] });
  await context.setOffline(true);
  await goInside(page, '/courses/A');
  // Each file once: own.pdf and shared.webm, though shared.webm is named twice.
  await expect(page.getByText('Uses 3 MB on this computer')).toBeVisible();

  await removeButton(page).click();
  await expect(question(page)).toHaveAccessibleName("Remove this course's download from this computer?");
  await expect(question(page)).toContainText('Your progress and results are kept, and work not yet sent to the school is kept and still sent');
  await expect(question(page).getByRole('button', { name: 'Keep download' })).toBeFocused();
  const results = await new AxeBuilder({ page }).include('main').analyze();
  expect(results.violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')).toEqual([]);
  await question(page).getByRole('button', { name: 'Keep download' }).click();
  await expect(question(page)).toHaveCount(0);
  expect((await mediaTable(page)).map((row) => row.url).sort()).toEqual([file('own.pdf'), file('shared.webm')]);

  await removeButton(page).click();
  await question(page).getByRole('button', { name: 'Remove download' }).click();
  await expect(page.getByRole('button', { name: 'Go online to download' })).toBeVisible();
  await expect(page.getByText(/on this computer$/)).toHaveCount(0);
  expect(await courseContent(page)).toEqual({ lessons: ['b1'], questions: [], answers: [] });
  expect((await mediaTable(page)).map((row) => row.url)).toEqual([file('shared.webm')]);
  expect((await responseCache(page)).map((row) => row.url)).toEqual([file('shared.webm')]);
  expect(await tableRows(page, 'progress')).toHaveLength(1);
  // The assessment no longer offers the removed questions.
  await goInside(page, '/courses/A/assessment');
  await expect(page.getByText('No questions found. Download the course to access the assessment.')).toBeVisible();
  await goInside(page, '/progress');
  await expect(page.locator('main h3')).toHaveText(['Course B']);
});

test('the same course downloaded by two students survives one student\'s removal', async ({ page, contentServer }) => {
  await layOut(page, contentServer, { A: [DEMO_ACCOUNT, '2'], B: [] });
  await goInside(page, '/courses/A');
  await removeButton(page).click();
  await question(page).getByRole('button', { name: 'Remove download' }).click();
  await expect(page.getByRole('button', { name: 'Download Course' })).toBeVisible();
  expect(await courseContent(page)).toEqual({ lessons: ['a1', 'a2', 'b1'], questions: ['qa'], answers: ['xa'] });
  expect((await mediaTable(page)).map((row) => row.url).sort()).toEqual([file('own.pdf'), file('shared.webm')]);
  const downloads = await page.evaluate(() => (window as unknown as StoreHarnessWindow).quillornStore.downloads.toArray());
  expect(downloads.map((row) => [row.owner, row.courseId, typeof row.downloadedAt])).toEqual([
    [DEMO_ACCOUNT, 'A', 'undefined'],
    ['2', 'A', 'number'],
  ]);
});

test('a download that would not fit asks first: "Not now" asks the server nothing, "Download anyway" downloads', async ({ page, contentServer }) => {
  // The system allows 10 MB more.
  await page.addInitScript(() => {
    navigator.storage.estimate = async () => ({ usage: 500 * 1_048_576, quota: 510 * 1_048_576 });
  });
  await contentServer.signInPage(page);
  await page.goto('/courses');
  await expect(page.getByText('Uses 500 MB on this computer, 10 MB more can be stored')).toBeVisible();
  await page.locator('main a.course-card[href="/courses/7"]').click();
  await contentServer.client.clearRequests();
  await page.getByRole('button', { name: 'Download Course' }).click();
  await expect(question(page)).toHaveAccessibleName('This course may not fit on this computer.');
  await expect(question(page)).toContainText('Only 10 MB of space is left');
  const results = await new AxeBuilder({ page }).include('main').analyze();
  expect(results.violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')).toEqual([]);
  await question(page).getByRole('button', { name: 'Not now' }).click();
  await expect(question(page)).toHaveCount(0);
  expect((await contentServer.client.requests('course')).requests.filter((request) => !request.preflight)).toEqual([]);

  await page.getByRole('button', { name: 'Download Course' }).click();
  await question(page).getByRole('button', { name: 'Download anyway' }).click();
  await expect(page.getByRole('button', { name: 'Re-sync' })).toBeVisible({ timeout: 20_000 });
});
