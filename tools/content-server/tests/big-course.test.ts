import { describe, expect, it } from 'vitest';
import { bundleOf } from '../sample-data';
import { BIG_COURSE_ID, bigCourse } from '../sample-data/big-course';
import { ContentServerState } from '../server-state';
import { useTestServer } from './fixture';

describe('the generated big course', () => {
  it('has four questions a lesson and four choices a question, one of them right, ids unique', () => {
    const bundle = bundleOf(bigCourse(25), 'https://localhost:8443');
    expect([bundle.lessons.length, bundle.questions.length, bundle.answers.length]).toEqual([25, 100, 400]);
    const ids = [bundle.course.id, ...bundle.lessons.map((l) => l.id), ...bundle.questions.map((q) => q.id), ...bundle.answers.map((a) => a.id)];
    expect(new Set(ids).size).toBe(ids.length);
    expect(bundle.lessons.map((lesson) => lesson.order)).toEqual(Array.from({ length: 25 }, (_, index) => index + 1));
    const lessonIds = new Set(bundle.lessons.map((lesson) => lesson.id));
    for (const question of bundle.questions) {
      expect(lessonIds.has(question.lessonId ?? ''), question.id).toBe(true);
      const choices = bundle.answers.filter((answer) => answer.questionId === question.id);
      expect(choices.filter((answer) => answer.isCorrect), question.id).toHaveLength(1);
    }
  });

  it('is about 14.6 MB as a bundle at its full size of 5,000 lessons', () => {
    const bundle = bundleOf(bigCourse(), 'https://localhost:8443');
    expect([bundle.lessons.length, bundle.questions.length, bundle.answers.length]).toEqual([5_000, 20_000, 80_000]);
    expect(JSON.stringify({ data: bundle }).length / 1e6).toBeCloseTo(14.6, 0);
  });

  it.each([0, -1, 2.5])('refuses %d lessons', (count) => {
    expect(() => bigCourse(count)).toThrow(/whole number of lessons/);
  });

  it('is only in the first student\'s list, after the others, and only when asked for', () => {
    const plain = new ContentServerState();
    expect(plain.courses.has(BIG_COURSE_ID)).toBe(false);
    const withBig = new ContentServerState(undefined, { bigCourseLessons: 3 });
    expect(withBig.accounts[0]!.courseIds).toEqual([...plain.accounts[0]!.courseIds, BIG_COURSE_ID]);
    expect(withBig.accounts[1]!.courseIds).toEqual(plain.accounts[1]!.courseIds);
  });
});

describe('a server with the big course', () => {
  const test = useTestServer({ bigCourseLessons: 40 });

  it('lists it and serves its bundle, the same each time', async () => {
    const headers = { Authorization: `Bearer ${await test.signIn()}` };
    const list = await test.client.request('GET', '/documents/api/courses', { headers });
    expect((JSON.parse(list.text) as { data: Array<{ id: string }> }).data.map((course) => course.id).at(-1)).toBe(BIG_COURSE_ID);
    const first = await test.client.request('GET', `/documents/api/courses/${BIG_COURSE_ID}?populate=deep`, { headers });
    const again = await test.client.request('GET', `/documents/api/courses/${BIG_COURSE_ID}?populate=deep`, { headers });
    const bundle = (JSON.parse(first.text) as { data: { lessons: unknown[]; answers: unknown[] } }).data;
    expect([bundle.lessons.length, bundle.answers.length]).toEqual([40, 640]);
    expect(again.text).toBe(first.text);
  });
});
