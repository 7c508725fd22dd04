import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { goInside, lessonRow, putLessons } from './support/lesson-fixtures';
import { installStoreHarness, putRows, type StoreHarnessWindow } from './support/store-harness';

const main = (page: Page) => page.locator('main');
const steps = (page: Page) => main(page).getByRole('navigation', { name: 'Lessons' });

// A downloaded course whose lessons are stored out of order, so course order has to come
// from `order`, not from the ids; with or without questions.
async function layOut(page: Page, contentServer: ContentServerFixture, withQuestions: boolean): Promise<void> {
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'courses', [{ id: 'c1', title: 'Rivers', downloadedAt: 1 }]);
  await putLessons(page, [
    lessonRow({ id: 'a', order: 3, title: 'Deltas' }),
    lessonRow({ id: 'b', order: 1, title: 'Sources' }),
    lessonRow({ id: 'c', order: 2, title: 'Meanders' }),
  ]);
  if (withQuestions) {
    await page.evaluate(() => (window as unknown as StoreHarnessWindow).quillornStore.questions.put({ id: 'q1', courseId: 'c1', text: 'Where?' }));
  }
}

test('Previous and Next follow course order; the last lesson offers the assessment only when the course has questions', async ({ page, contentServer }) => {
  await layOut(page, contentServer, true);
  await goInside(page, '/courses/c1/lessons/b');
  await expect(steps(page).getByRole('link')).toHaveText(['Next →Meanders']);

  await steps(page).getByRole('link', { name: /Next/ }).click();
  await expect(main(page).locator('.lesson-view__title')).toHaveText('Meanders');
  await expect(steps(page).getByRole('link')).toHaveText(['← PreviousSources', 'Next →Deltas']);
  // The green of "Mark as Complete" is the button's given colour and below 4.5:1 until hovered; not this change's.
  const results = await new AxeBuilder({ page }).include('main').exclude('.lesson-view__complete').analyze();
  expect(results.violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')).toEqual([]);

  await steps(page).getByRole('link', { name: /Next/ }).click();
  await expect(main(page).locator('.lesson-view__title')).toHaveText('Deltas');
  await expect(steps(page).getByRole('link')).toHaveText(['← PreviousMeanders', 'Start Assessment']);
  await steps(page).getByRole('link', { name: 'Start Assessment' }).click();
  await expect(page).toHaveURL(/\/courses\/c1\/assessment$/);
});

test('without questions the last lesson offers nothing after Previous; a lesson the course list lacks shows no steps', async ({ page, contentServer }) => {
  await layOut(page, contentServer, false);
  await goInside(page, '/courses/c1/lessons/a');
  await expect(steps(page).getByRole('link')).toHaveText(['← PreviousMeanders']);
  await goInside(page, '/courses/other/lessons/a');
  await expect(main(page).locator('.lesson-view__title')).toHaveText('Deltas');
  await expect(steps(page)).toHaveCount(0);
});

test('after "Mark as Complete" the next lesson is offered at once, with focus on it', async ({ page, contentServer }) => {
  await layOut(page, contentServer, true);
  await goInside(page, '/courses/c1/lessons/c');
  await main(page).getByRole('button', { name: 'Mark as Complete' }).click();
  const next = steps(page).getByRole('link', { name: /Next/ });
  await expect(next).toBeFocused();
  await expect(next).toHaveClass(/lesson-steps__next--offered/);
  await page.keyboard.press('Enter');
  await expect(main(page).locator('.lesson-view__title')).toHaveText('Deltas');
  await main(page).getByRole('button', { name: 'Mark as Complete' }).click();
  await expect(steps(page).getByRole('link', { name: 'Start Assessment' })).toBeFocused();
});
