// The review of an attempt: after "Finish", and again from the progress view's history.
import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { goInside } from './support/lesson-fixtures';
import { installStoreHarness, putRows, type StoreHarnessWindow } from './support/store-harness';

const course = { id: '7', title: 'Fractions and Decimals', downloadedAt: 1_700_000_000_000 };
const questions = [
  { id: 'q1', courseId: '7', text: 'Which is larger?' },
  { id: 'q2', courseId: '7', text: 'What is one half of 8?' },
];
const answers = [
  { id: 'a1', questionId: 'q1', text: 'One half', isCorrect: true },
  { id: 'a2', questionId: 'q1', text: 'One third', isCorrect: false },
  { id: 'b1', questionId: 'q2', text: 'Four', isCorrect: true },
  { id: 'b2', questionId: 'q2', text: 'Two', isCorrect: false },
];
const reviewItems = (page: Page) => page.getByRole('list', { name: 'Review of your answers' }).getByRole('listitem');

async function layOut(page: Page, contentServer: ContentServerFixture, assessments: object[] = []) {
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'courses', [course]);
  await putRows(page, 'assessments', assessments);
  await page.evaluate(
    async ([questionRows, answerRows]) => {
      const store = (window as unknown as StoreHarnessWindow).quillornStore;
      await store.questions.bulkPut(questionRows as never);
      await store.answers.bulkPut(answerRows as never);
    },
    [questions, answers] as const,
  );
}

async function noSeriousViolations(page: Page) {
  const results = await new AxeBuilder({ page }).include('main').analyze();
  expect(results.violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')).toEqual([]);
}

test('after "Finish" each question shows the answer given and the correct one, marked; the same review opens from the history', async ({ page, contentServer }) => {
  await layOut(page, contentServer);
  await goInside(page, '/courses/7/assessment');
  await page.getByRole('radio', { name: 'One third' }).click();
  await page.getByRole('button', { name: 'Next Question' }).click();
  await page.getByRole('radio', { name: 'Four' }).click();
  await page.getByRole('button', { name: 'Finish' }).click();
  await expect(page.getByText('1 / 2 correct')).toBeVisible();
  const expected = [
    'Which is larger?Your answer: One third \u2717 IncorrectCorrect answer: One half',
    'What is one half of 8?Your answer: Four \u2713 CorrectCorrect answer: Four',
  ];
  await expect(reviewItems(page)).toHaveText(expected);
  await noSeriousViolations(page);

  await goInside(page, '/progress');
  const review = page.getByRole('button', { name: 'Review' });
  await expect(review).toHaveAttribute('aria-expanded', 'false');
  await review.click();
  await expect(review).toHaveAttribute('aria-expanded', 'true');
  await expect(reviewItems(page)).toHaveText(expected);
  await noSeriousViolations(page);
  await review.click();
  await expect(reviewItems(page)).toHaveCount(0);
});

test('a question the course no longer has: its place says so and keeps the stored mark', async ({ page, contentServer }) => {
  await layOut(page, contentServer, [
    {
      courseId: '7',
      assessmentId: '7-1',
      answers: [
        { questionId: 'dropped', answerId: 'x', correct: true },
        { questionId: 'q1', answerId: 'a1', correct: true },
        { questionId: 'q2', answerId: '', correct: false },
      ],
      score: 67,
      completedAt: 1_700_000_000_000,
      synced: 1,
    },
  ]);
  await goInside(page, '/progress');
  await page.getByRole('button', { name: 'Review' }).click();
  await expect(reviewItems(page)).toHaveText([
    'This question is no longer part of the course\u2713 Correct',
    'Which is larger?Your answer: One half \u2713 CorrectCorrect answer: One half',
    'What is one half of 8?Your answer: none \u2717 IncorrectCorrect answer: Four',
  ]);
});
