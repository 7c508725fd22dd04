import type { Page } from '@playwright/test';
import { expect, test } from './support/content-server';

const syncButton = (page: Page) => page.getByRole('button', { name: 'Sync content and progress with server' });
const statusLine = (page: Page) => page.locator('header p.sync-status[role="status"]');
const lessonTitles = (page: Page) => page.locator('main a.lesson-row .lesson-row__title');

interface Bundle {
  course: Record<string, unknown>;
  lessons: Array<Record<string, unknown> & { id: string; title: string }>;
  questions: Array<Record<string, unknown> & { id: string; lessonId: string }>;
  answers: Array<Record<string, unknown> & { questionId: string }>;
}

// The server changes a course while its page is open: a lesson renamed, one removed with its
// questions, and, as a content management system sends them, number ids and null fields.
// The header's Sync downloads the course again; the open page follows without a reload.
test('a Sync after the server changed a course updates the open course page and drops a removed lesson and its questions', async ({ page, contentServer }) => {
  const { client } = contentServer;
  const token = await contentServer.signInPage(page);
  await page.goto('/courses');
  await page.locator('main a.course-card[href="/courses/12"]').click();
  await page.getByRole('button', { name: 'Download Course' }).click();
  await expect(page.getByRole('button', { name: 'Re-sync' })).toBeEnabled();
  const reply = await client.request('GET', '/documents/api/courses/12?populate=deep', { headers: { Authorization: `Bearer ${token}` } });
  const served = (JSON.parse(reply.text) as { data: Bundle }).data;
  await expect(lessonTitles(page)).toHaveText(served.lessons.map((lesson) => lesson.title));

  const removed = served.lessons[1]!.id;
  const questions = served.questions.filter((question) => question.lessonId !== removed);
  const keptQuestions = new Set(questions.map((question) => question.id));
  expect(questions.length).toBeLessThan(served.questions.length);
  const changed = {
    course: { ...served.course, id: 12, title: 'Cells, revised', description: null, thumbnailUrl: null },
    lessons: served.lessons
      .filter((lesson) => lesson.id !== removed)
      .map((lesson, position) => ({ ...lesson, id: Number(lesson.id), courseId: 12, title: position === 0 ? 'What Is a Cell? Revised' : lesson.title })),
    questions,
    answers: served.answers.filter((answer) => keptQuestions.has(answer.questionId)),
  };
  await client.setRoute('course', { json: { data: changed } });

  // A reload would lose this.
  await page.evaluate(() => Object.assign(window, { stillTheSamePage: true }));
  await syncButton(page).click();
  await expect(statusLine(page)).toHaveText(/^Synced \d/);
  await expect(page.getByRole('heading', { level: 2 })).toHaveText('Cells, revised');
  await expect(lessonTitles(page)).toHaveText(changed.lessons.map((lesson) => lesson.title));
  expect(await page.evaluate(() => (window as unknown as { stillTheSamePage?: boolean }).stillTheSamePage)).toBe(true);

  // The removed lesson's questions have left the assessment.
  await page.getByRole('link', { name: 'Start Assessment' }).click();
  await expect(page.getByText(`Question 1 of ${questions.length}`)).toBeVisible();
});
