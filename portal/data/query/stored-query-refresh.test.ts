import { afterEach, describe, expect, test, vi } from 'vitest';
import { courseQueryKey, firstLessonsQueryKey, lessonsQueryKey, loadCourse, loadFirstLessons, loadLessons } from '../courses/course-detail-queries';
import { firstQuestionQueryKey, loadFirstQuestion } from '../assessment/assessment-content';
import { ACCOUNT, answer, course, downloadRow, freshStore, lesson, progressRow } from '../../../tests/unit-support/store-fixtures';
import { quietPage } from '../../../tests/unit-support/quiet-page';
import { QueryCache, type QueryOptions } from './query-cache';
import { refreshStoredQueries } from './stored-query-refresh';

const disposers: Array<() => void> = [];
afterEach(() => {
  for (const dispose of disposers.splice(0)) dispose();
});

function setUp() {
  const { store } = freshStore();
  const cache = new QueryCache(quietPage);
  const stop = refreshStoredQueries(cache, store);
  disposers.push(stop, () => cache.dispose());
  const observe = <T>(options: QueryOptions<T>) => {
    const runs = vi.fn(options.queryFn);
    const counted = { ...options, queryFn: runs };
    disposers.push(cache.observe(() => counted as QueryOptions<unknown>, () => undefined));
    return { runs, data: () => cache.getState(counted, true).data };
  };
  return { store, observe };
}

describe('cached queries of stored content follow the store', () => {
  test('a re-download\'s transaction shows the new course title and drops a removed lesson; other writes rerun nothing', async () => {
    const { store, observe } = setUp();
    await store.courses.put(course('c1', { title: 'Cells' }));
    await store.downloads.put(downloadRow('c1'));
    await store.lessons.bulkPut([lesson('l1', 'c1', 1), lesson('l2', 'c1', 2)]);
    const shownCourse = observe({ queryKey: courseQueryKey(ACCOUNT, 'c1'), queryFn: () => loadCourse(store, ACCOUNT, 'c1') });
    const shownLessons = observe({ queryKey: lessonsQueryKey('c1'), queryFn: () => loadLessons(store, 'c1') });
    // The course list asks the server: a download must not send it there again.
    const list = observe({ queryKey: ['courses', ACCOUNT], queryFn: async () => ['from the server'] });
    await vi.waitFor(() => expect(shownLessons.data()?.map((row) => row.id)).toEqual(['l1', 'l2']));

    // A lesson marked complete touches no table these queries read.
    await store.progress.put(progressRow('c1', 'l1'));
    await store.transaction(['courses', 'lessons'], async ({ courses, lessons }) => {
      await courses.put(course('c1', { title: 'Cells, revised' }));
      await lessons.put(lesson('l1', 'c1', 1, { title: 'One, revised' }));
      await lessons.delete('l2');
    });
    await vi.waitFor(() => {
      expect(shownCourse.data()?.title).toBe('Cells, revised');
      expect(shownLessons.data()?.map((row) => row.title)).toEqual(['One, revised']);
    });
    expect(shownCourse.data()?.downloadedAt).toBe(downloadRow('c1').downloadedAt);
    expect([shownCourse.runs.mock.calls.length, shownLessons.runs.mock.calls.length, list.runs.mock.calls.length]).toEqual([2, 2, 1]);
  });

  test('the first lessons and the first question follow a re-download too', async () => {
    const { store, observe } = setUp();
    await store.lessons.bulkPut([lesson('l1', 'c1', 1), lesson('l2', 'c1', 2)]);
    await store.questions.put({ id: 'q1', courseId: 'c1', text: 'Why?' });
    await store.answers.put(answer('a1', 'q1', true));
    const firstLessons = observe({ queryKey: firstLessonsQueryKey('c1'), queryFn: () => loadFirstLessons(store, 'c1', 1) });
    const firstQuestion = observe({ queryKey: firstQuestionQueryKey('c1'), queryFn: () => loadFirstQuestion(store, 'c1') });
    await vi.waitFor(() => {
      expect(firstLessons.data()?.map((row) => row.id)).toEqual(['l1']);
      expect(firstQuestion.data()?.question?.text).toBe('Why?');
    });
    await store.transaction(['lessons', 'questions', 'answers'], async ({ lessons, questions, answers }) => {
      await lessons.delete('l1');
      await questions.put({ id: 'q1', courseId: 'c1', text: 'Why, revised?' });
      await answers.put(answer('a2', 'q1'));
    });
    await vi.waitFor(() => {
      expect(firstLessons.data()?.map((row) => row.id)).toEqual(['l2']);
      expect(firstQuestion.data()?.question?.text).toBe('Why, revised?');
      expect(firstQuestion.data()?.answers.map((row) => row.id)).toEqual(['a1', 'a2']);
    });
  });
});
