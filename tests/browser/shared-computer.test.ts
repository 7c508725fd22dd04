// One school computer, two students, the demo server's two accounts: each student's records,
// courses and figures stay their own, sign-out asks first when work is unsent, and a sync
// never sends one student's work under another's account.
import type { Page } from '@playwright/test';
import { loadSecondDemoAccount, type DemoAccount } from '../../tools/content-server';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { openBlankPortalPage } from './support/session';
import { installStoreHarness, putRows, tableRows } from './support/store-harness';

const second = loadSecondDemoAccount();
const SYNCED = /^Synced \d/;

const syncButton = (page: Page) => page.getByRole('button', { name: 'Sync content and progress with server' });
const statusLine = (page: Page) => page.locator('header p.sync-status[role="status"]');
const sidebarSignOut = (page: Page) => page.locator('aside').getByRole('button', { name: 'Sign out' });
const question = (page: Page) => page.getByRole('alertdialog');
const cardTitles = (page: Page) => page.locator('main h3');

async function signInAs(page: Page, who: DemoAccount): Promise<void> {
  if (!page.url().endsWith('/login')) await page.goto('/login');
  await page.getByLabel('Email').fill(who.email);
  await page.getByLabel('Password').fill(who.password);
  await page.locator('form button[type="submit"]').click();
  await expect(page).toHaveURL(/\/courses$/);
}

// Inside the loaded portal, as a link does: works offline too, where a page load would not.
async function moveTo(page: Page, path: string): Promise<void> {
  await page.evaluate((target) => {
    window.history.pushState(null, '', target);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, path);
}

async function syncAndWait(page: Page, outcome: RegExp | string = SYNCED): Promise<void> {
  await syncButton(page).click();
  await expect(statusLine(page)).toHaveText(outcome);
  await expect(syncButton(page)).toBeEnabled();
}

async function markComplete(page: Page, courseId: string, lessonId: string, unsentAfter: string): Promise<void> {
  await moveTo(page, `/courses/${courseId}/lessons/${lessonId}`);
  await page.getByRole('button', { name: 'Mark as Complete' }).click();
  await expect(statusLine(page)).toHaveText(unsentAfter);
}

async function download(page: Page, courseId: string): Promise<void> {
  await moveTo(page, `/courses/${courseId}`);
  await page.getByRole('button', { name: 'Download Course' }).click();
  await expect(page.getByRole('button', { name: 'Re-sync' })).toBeEnabled({ timeout: 20_000 });
}

const nonPreflight = async (contentServer: ContentServerFixture, route: 'course' | 'progress' | 'assessments') =>
  (await contentServer.client.requests(route)).requests.filter((request) => !request.preflight);

// Who the server holds each uploaded record under, by topic, batch after batch.
async function uploadedTopics(contentServer: ContentServerFixture): Promise<Array<[number, string]>> {
  const { progress } = await contentServer.client.uploads();
  return progress.flatMap((batch) => batch.records.map((record) => [batch.accountId, (record as { topic: string }).topic] as [number, string]));
}

test('the classroom sequence: two students on one computer each keep their own work, courses and figures', async ({ page, context, contentServer }) => {
  test.setTimeout(120_000);
  const first = contentServer.demo;
  await openBlankPortalPage(page);

  // Student 1 downloads a course both students have, then completes a lesson offline.
  await signInAs(page, first);
  await download(page, '21');
  await context.setOffline(true);
  await markComplete(page, '21', '2101', '1 not synced');

  // Signing out with that record unsent asks first; "Sign out" leaves it on the computer.
  await sidebarSignOut(page).click();
  await expect(question(page)).toBeVisible();
  await expect(question(page)).toHaveAccessibleName('1 record has not been sent to the school yet.');
  await expect(question(page)).toHaveAccessibleDescription('They stay on this computer and are sent the next time you sign in and press Sync.');
  // Offline there is nothing to sync with.
  await expect(question(page).getByRole('button', { name: 'Sync now' })).toHaveCount(0);
  await question(page).getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(/\/login$/);
  await context.setOffline(false);

  // Student 2: none of student 1's work is theirs, and their Sync succeeds.
  await signInAs(page, second);
  await expect(cardTitles(page)).toHaveText(['Weather and Climate', 'Writing Clear Paragraphs']);
  await expect(statusLine(page)).toHaveText('');
  await contentServer.client.clearRequests();
  await syncAndWait(page);
  expect(await contentServer.client.uploads()).toEqual({ progress: [], assessments: [] });
  expect(await nonPreflight(contentServer, 'course')).toEqual([]);
  await moveTo(page, '/progress');
  await expect(page.getByText('No downloaded courses yet. Download a course to start tracking progress.')).toBeVisible();

  // The course student 1 holds is not downloaded for student 2; downloading it asks for the
  // course but for no media file, which the computer already holds.
  await moveTo(page, '/courses/21');
  await expect(page.getByRole('button', { name: 'Download Course' })).toBeEnabled();
  await expect(page.getByRole('progressbar', { name: 'Overall progress' })).toHaveCount(0);
  await contentServer.client.clearRequests();
  await download(page, '21');
  expect((await nonPreflight(contentServer, 'course')).map((request) => new URL(request.url, 'https://x').pathname)).toEqual(['/documents/api/courses/21']);
  expect((await contentServer.client.requests()).mediaCounts).toEqual({});
  // Student 1's completed lesson carries no mark here.
  await expect(page.getByRole('img', { name: 'Completed' })).toHaveCount(0);

  await markComplete(page, '21', '2102', '1 not synced');
  await syncAndWait(page);
  await moveTo(page, '/progress');
  await expect(page.locator('main li')).toHaveText([/^Linking Your Ideas/]);
  await sidebarSignOut(page).click();
  await expect(page).toHaveURL(/\/login$/);

  // Student 1 again, with the server's list unusable: the offline list is student 1's
  // (listed and downloaded), not student 2's course 40.
  await contentServer.client.setRoute('courses', { status: 500 });
  await signInAs(page, first);
  await expect(cardTitles(page)).toHaveText(['Cells and Living Things', 'Writing Clear Paragraphs', 'Early River Civilisations', 'Fractions and Decimals']);
  await expect(page.locator('main a', { hasText: 'Downloaded' })).toHaveText([/Writing Clear Paragraphs/]);
  await expect(statusLine(page)).toHaveText('1 not synced');
  await moveTo(page, '/progress');
  await expect(page.locator('main li')).toHaveText([/^One Paragraph, One Idea/]);
  await contentServer.client.clearRoute('courses');
  await syncAndWait(page);

  // The server holds each record once, under the account that made it, without an owner member.
  const secondAccount = 2;
  const firstAccount = 1;
  expect(await uploadedTopics(contentServer)).toEqual([
    [secondAccount, 'Linking Your Ideas'],
    [firstAccount, 'One Paragraph, One Idea'],
  ]);
  const { progress } = await contentServer.client.uploads();
  for (const batch of progress) for (const record of batch.records) expect(Object.keys(record as object)).not.toContain('owner');
  expect((await contentServer.client.uploadSummary()).progress.duplicates).toEqual([]);
});

test('a downloaded course the server no longer gives the student is named, and the others are refreshed', async ({ page, contentServer }) => {
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'courses', [
    { id: '12', title: 'Cells and Living Things', downloadedAt: 1_700_000_000_000 },
    { id: '7', title: 'Fractions and Decimals', downloadedAt: 1_700_000_000_000 },
    { id: '3', title: 'Early River Civilisations', downloadedAt: 1_700_000_000_000 },
  ]);
  // Course 7 is taken off the student's list.
  await contentServer.client.setCourseList(['12', '3', '21']);
  await moveTo(page, '/progress');
  await contentServer.client.clearRequests();
  await syncAndWait(page, /^Synced \d.* · Not available to you: Fractions and Decimals$/);
  const fetched = (await nonPreflight(contentServer, 'course')).map((request) => new URL(request.url, 'https://x').pathname);
  expect(fetched).toEqual(['/documents/api/courses/12', '/documents/api/courses/3', '/documents/api/courses/7']);
  // The refreshed courses are stored as the server sent them; the refused one stays as it was.
  const lessons = await page.evaluate(async () => {
    const store = (window as unknown as import('./support/store-harness').StoreHarnessWindow).quillornStore;
    return (await store.lessons.toArray()).map((lesson) => lesson.courseId);
  });
  expect(new Set(lessons)).toEqual(new Set(['12', '3']));
});

test.describe('the question before signing out', () => {
  const unsent = (lessonId: string) => ({ courseId: '7', lessonId, subject: '', topic: `Topic ${lessonId}`, completionPercent: 100, score: 90, completedAt: 1_765_000_000_000, synced: 0 });

  async function openWithRows(page: Page, contentServer: ContentServerFixture, rows: object[]): Promise<void> {
    await contentServer.signInPage(page);
    await installStoreHarness(page);
    await putRows(page, 'progress', rows);
    await moveTo(page, '/progress');
    await expect(syncButton(page)).toBeEnabled();
  }

  test('nothing unsent: no question, the student is signed out at once', async ({ page, contentServer }) => {
    await openWithRows(page, contentServer, [{ ...unsent('l1'), synced: 1 }]);
    await sidebarSignOut(page).click();
    await expect(page).toHaveURL(/\/login$/);
    await expect(question(page)).toHaveCount(0);
  });

  test('"Cancel" and Escape keep the session; focus stays inside; "Sign out" keeps the rows', async ({ page, contentServer }) => {
    await openWithRows(page, contentServer, [unsent('l1'), unsent('l2')]);
    await sidebarSignOut(page).click();
    await expect(question(page)).toHaveAccessibleName('2 records have not been sent to the school yet.');
    const buttons = ['Sync now', 'Sign out', 'Cancel'];
    await expect(question(page).getByRole('button')).toHaveText(buttons);
    // Tab goes round the three buttons and never reaches the page behind.
    for (const key of ['Tab', 'Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
      await page.keyboard.press(key);
      const focused = await page.evaluate(() => document.activeElement?.closest('dialog') !== null);
      expect(focused).toBe(true);
    }
    await page.keyboard.press('Escape');
    await expect(question(page)).toHaveCount(0);
    await expect(sidebarSignOut(page)).toBeFocused();

    await sidebarSignOut(page).click();
    await question(page).getByRole('button', { name: 'Cancel' }).click();
    await expect(question(page)).toHaveCount(0);
    await expect(page).toHaveURL(/\/progress$/);
    await expect(statusLine(page)).toHaveText('2 not synced');

    await sidebarSignOut(page).click();
    await question(page).getByRole('button', { name: 'Sign out' }).click();
    await expect(page).toHaveURL(/\/login$/);
    expect((await tableRows(page, 'progress')).map((row) => [row.lessonId, row.synced])).toEqual([
      ['l1', 0],
      ['l2', 0],
    ]);
  });

  test('"Sync now" signs out only after a sync that succeeded', async ({ page, contentServer }) => {
    await openWithRows(page, contentServer, [unsent('l1')]);
    await contentServer.client.setRoute('progress', { status: 500, times: 1 });
    await sidebarSignOut(page).click();
    await question(page).getByRole('button', { name: 'Sync now' }).click();
    await expect(question(page).getByRole('alert')).toHaveText('Sync failed: Request failed with status code 500');
    await expect(page).toHaveURL(/\/progress$/);
    expect((await tableRows(page, 'progress')).map((row) => row.synced)).toEqual([0]);

    await question(page).getByRole('button', { name: 'Sync now' }).click();
    await expect(page).toHaveURL(/\/login$/);
    expect(await uploadedTopics(contentServer)).toEqual([[1, 'Topic l1']]);
  });
});

test('a sync under way when its student signs out sends nothing after the sign-out', async ({ page, contentServer }) => {
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'courses', [{ id: '12', title: 'Cells and Living Things', downloadedAt: 1_700_000_000_000 }]);
  await putRows(page, 'progress', [{ courseId: '12', lessonId: '1201', subject: '', topic: 'Mine', completionPercent: 100, score: 100, completedAt: 1, synced: 0 }]);
  await putRows(page, 'assessments', [{ courseId: '12', assessmentId: '12-1', answers: [], score: 50, completedAt: 1, synced: 0 }]);
  await moveTo(page, '/progress');
  await contentServer.client.setRoute('progress', { reply: 'stall', times: 1 });
  await contentServer.client.clearRequests();

  await syncButton(page).click();
  await contentServer.client.waitForHeld(1, { target: 'progress' });
  await sidebarSignOut(page).click();
  await question(page).getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(/\/login$/);
  await contentServer.client.releaseStalls();

  // The next student's Sync stays disabled until the old sync has ended; then it is plain
  // what that sync sent: the upload already on its way, and after it nothing.
  await signInAs(page, second);
  await expect(syncButton(page)).toBeEnabled();
  expect(await uploadedTopics(contentServer)).toEqual([[1, 'Mine']]);
  const counts = (await contentServer.client.requests()).counts;
  expect(counts.assessments ?? 0).toBe(0);
  expect(counts.course ?? 0).toBe(0);
  expect((await tableRows(page, 'assessments')).map((row) => row.synced)).toEqual([0]);
});
