import type { Locator, Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { goInside, lessonRow, putLessons } from './support/lesson-fixtures';
import { installStoreHarness, putRows, type StoreHarnessWindow } from './support/store-harness';

const course = { id: '7', title: 'Fractions and Decimals', grade: 6, subject: 'Mathematics', downloadedAt: 1_700_000_000_000 };
const lesson = lessonRow({ id: 'l1', courseId: '7', title: 'Halves', content: '<p>Text with <a href="https://example.org/">a link</a>.</p>' });
const questions = [
  { id: 'q1', courseId: '7', lessonId: 'l1', assessmentId: 'a1', text: 'Which is larger?' },
  { id: 'q2', courseId: '7', lessonId: 'l1', assessmentId: 'a1', text: 'What is one half of 8?' },
];
const answers = [
  { id: 'a1', questionId: 'q1', text: 'One half', isCorrect: true },
  { id: 'a2', questionId: 'q1', text: 'One third', isCorrect: false },
  { id: 'b1', questionId: 'q2', text: 'Four', isCorrect: true },
  { id: 'b2', questionId: 'q2', text: 'Two', isCorrect: false },
];

async function layOut(page: Page, contentServer: ContentServerFixture): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 800 });
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'courses', [course]);
  await putLessons(page, [lesson]);
  await page.evaluate(
    async ([questionRows, answerRows]) => {
      const store = (window as unknown as StoreHarnessWindow).quillornStore;
      await store.questions.bulkPut(questionRows as never);
      await store.answers.bulkPut(answerRows as never);
    },
    [questions, answers] as const,
  );
}

// Presses Tab until the control has focus: that it is reached at all is part of the check.
async function tabTo(page: Page, control: Locator, presses = 40): Promise<void> {
  for (let press = 0; press < presses; press += 1) {
    await page.keyboard.press('Tab');
    if (await control.evaluate((element) => element === document.activeElement)) return;
  }
  throw new Error(`${presses} presses of Tab never reached ${control}`);
}

function luminance(rgb: readonly number[]): number {
  const [r, g, b] = rgb.map((channel) => {
    const c = channel / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
}

function contrast(a: readonly number[], b: readonly number[]): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light! + 0.05) / (dark! + 0.05);
}

// The outline drawn around the focused control, as the engine computed it.
async function focusOutline(control: Locator) {
  return control.evaluate((element) => {
    const style = getComputedStyle(element);
    return {
      style: style.outlineStyle,
      width: Number.parseFloat(style.outlineWidth),
      rgb: (style.outlineColor.match(/\d+(\.\d+)?/g) ?? []).slice(0, 3).map(Number),
      visible: element.matches(':focus-visible'),
    };
  });
}

const WHITE = [255, 255, 255];
const PAGE = [249, 250, 251];

test.describe('every control shows keyboard focus clearly', () => {
  const rows: [control: string, path: string, locate: (page: Page) => Locator][] = [
    ['Sign out', '/courses/7', (page) => page.getByRole('button', { name: 'Sign out' })],
    ['Sync', '/courses/7', (page) => page.getByRole('button', { name: 'Sync content and progress with server' })],
    ['a navigation item', '/courses/7', (page) => page.getByRole('link', { name: 'Progress' })],
    ['Re-sync', '/courses/7', (page) => page.getByRole('button', { name: 'Re-sync' })],
    ['Start Assessment', '/courses/7', (page) => page.getByRole('link', { name: 'Start Assessment' })],
    ['a lesson row', '/courses/7', (page) => page.locator('main a.lesson-row')],
    ['the back link', '/courses/7/lessons/l1', (page) => page.getByRole('link', { name: '← Back to course' })],
    ['a link in the lesson text', '/courses/7/lessons/l1', (page) => page.locator('main .lesson-content').getByRole('link', { name: 'a link' })],
    ['Mark as Complete', '/courses/7/lessons/l1', (page) => page.getByRole('button', { name: 'Mark as Complete' })],
    ['an answer choice', '/courses/7/assessment', (page) => page.getByRole('radio', { name: 'One third' })],
  ];
  for (const [name, path, locate] of rows) {
    test(name, async ({ page, contentServer }) => {
      await layOut(page, contentServer);
      await goInside(page, path);
      const control = locate(page);
      await expect(control).toBeVisible();
      await tabTo(page, control);
      const outline = await focusOutline(control);
      expect(outline.visible).toBe(true);
      expect(outline.style).toBe('solid');
      expect(outline.width).toBeGreaterThanOrEqual(2);
      // Against both backgrounds an outline can stand on: the white of cards, header and
      // sidebar, and the grey of the page.
      expect(contrast(outline.rgb, WHITE)).toBeGreaterThanOrEqual(3);
      expect(contrast(outline.rgb, PAGE)).toBeGreaterThanOrEqual(3);
    });
  }
});

test('the assessment by keyboard alone: after "Next Question" focus is on the new question and Tab reaches its choices', async ({ page, contentServer }) => {
  await layOut(page, contentServer);
  await goInside(page, '/courses/7/assessment');
  await tabTo(page, page.getByRole('radio', { name: 'One half' }));
  await page.keyboard.press('Enter');
  await expect(page.getByRole('radio', { name: 'One half' })).toHaveAttribute('aria-checked', 'true');
  await tabTo(page, page.getByRole('button', { name: 'Next Question' }));
  await page.keyboard.press('Enter');

  const second = page.getByRole('group', { name: 'What is one half of 8?' });
  await expect(second).toBeFocused();
  expect((await focusOutline(second)).visible).toBe(true);
  await page.keyboard.press('Tab');
  await expect(page.getByRole('radio', { name: 'Four' })).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(page.getByRole('radio', { name: 'Two' })).toBeFocused();
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab');
  await expect(page.getByRole('button', { name: 'Check Answer' })).toBeFocused();
  await page.keyboard.press('Enter');
  // The pressed button is gone; focus waits on the one that goes on.
  await expect(page.getByRole('radio', { name: /Two/ })).toContainText('\u2717 Incorrect');
  await expect(page.getByRole('button', { name: 'Finish' })).toBeFocused();
  await page.keyboard.press('Enter');

  await expect(page.getByRole('heading', { name: 'Assessment Complete' })).toBeFocused();
  await expect(page.getByText('1 / 2 correct')).toBeVisible();
  await page.keyboard.press('Tab');
  await expect(page.getByRole('link', { name: 'Back to Course' })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(/\/courses\/7$/);
});
