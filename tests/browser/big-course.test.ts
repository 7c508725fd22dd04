import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';

// The demo server's generated big course, sized so that each test runs in seconds.
const BIG = '90';
const LESSONS = 300;
test.use({ bigCourseLessons: LESSONS });

async function openBigCourse(page: Page, contentServer: ContentServerFixture): Promise<void> {
  await contentServer.signInPage(page);
  await page.goto('/courses');
  await page.locator(`main a.course-card[href="/courses/${BIG}"]`).click();
  await expect(page.getByRole('link', { name: '\u2190 All courses' })).toBeVisible();
}

// What the page's database holds of the course, read straight from it.
function storedCounts(page: Page): Promise<{ course: boolean; lessons: number; questions: number; answers: number }> {
  return page.evaluate(
    (courseId) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('LearningAppDB');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction(['downloads', 'lessons', 'questions', 'answers']);
          const counts = { course: false, lessons: 0, questions: 0, answers: 0 };
          // The demo student's row for the course carries the time of its download.
          const course = tx.objectStore('downloads').get(['1', courseId]);
          course.onsuccess = () => (counts.course = course.result?.downloadedAt !== undefined);
          const lessons = tx.objectStore('lessons').index('courseId').count(courseId);
          lessons.onsuccess = () => (counts.lessons = lessons.result);
          const questions = tx.objectStore('questions').index('courseId').count(courseId);
          questions.onsuccess = () => (counts.questions = questions.result);
          // The course's answer ids all start with its id.
          const answers = tx.objectStore('answers').count(IDBKeyRange.bound(`${courseId}-`, `${courseId}-\uffff`));
          answers.onsuccess = () => (counts.answers = answers.result);
          tx.oncomplete = () => {
            open.result.close();
            resolve(counts);
          };
        };
      }),
    BIG,
  );
}

test('the big course downloads whole, its page reaches every lesson by Tab, and its assessment counts every question', async ({ page, contentServer }) => {
  await openBigCourse(page, contentServer);
  await page.getByRole('button', { name: 'Download Course' }).click();
  await expect(page.getByRole('link', { name: 'Start Assessment' })).toBeVisible({ timeout: 60_000 });
  expect(await storedCounts(page)).toEqual({ course: true, lessons: LESSONS, questions: LESSONS * 4, answers: LESSONS * 16 });

  // Drawn a chunk at a time, every row ends up in the page, in order, as a link.
  const rows = page.locator('main a.lesson-row');
  await expect(rows).toHaveCount(LESSONS);
  await expect(rows.last()).toContainText(`#${LESSONS}`);
  expect((await new AxeBuilder({ page }).include('main').analyze()).violations).toEqual([]);
  // Tab from the last row but two walks through the last rows, in order, and out of the list.
  await rows.nth(LESSONS - 3).focus();
  for (const order of [LESSONS - 1, LESSONS]) {
    await page.keyboard.press('Tab');
    await expect(page.locator(':focus')).toContainText(`#${order}`);
  }
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(new RegExp(`/courses/${BIG}/lessons/${BIG}-${LESSONS}$`));

  await page.goto(`/courses/${BIG}/assessment`);
  await expect(page.getByText(`Question 1 of ${LESSONS * 4}`)).toBeVisible();
  await expect(page.getByRole('radio')).toHaveCount(4);
  await page.getByRole('radio').first().click();
  await page.getByRole('button', { name: 'Next Question' }).click();
  // The second question comes from the rest of the list, read after the first.
  await expect(page.getByText(`Question 2 of ${LESSONS * 4}`)).toBeVisible();
  await expect(page.getByText(new RegExp(`^\\w+ 1\\.2: `))).toBeVisible();
});

test.describe('a larger one', () => {
  // Long enough to store that the page can go away in the middle.
  test.use({ bigCourseLessons: 3_000 });

  test('a big download cut while it stores leaves none of its records', async ({ page, context, contentServer }) => {
  await openBigCourse(page, contentServer);
  await page.getByRole('button', { name: 'Download Course' }).click();
  // 30 %: the bundle is in; the records are being checked and stored. The page goes away.
  await expect(page.getByRole('progressbar', { name: 'Downloading\u2026' })).toHaveAttribute('aria-valuenow', '30');
  await page.close();

  const again = await context.newPage();
  await again.goto(`/courses/${BIG}`);
  await expect(again.getByRole('button', { name: 'Download Course' })).toBeVisible();
  expect(await storedCounts(again)).toEqual({ course: false, lessons: 0, questions: 0, answers: 0 });
});
});
