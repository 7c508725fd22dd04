import { describe, expect, test } from 'vitest';
import { freshStore, lesson } from '../../../tests/unit-support/store-fixtures';
import type { Lesson } from '../store/schema';
import { loadFirstLessons, loadLessons } from './course-detail-queries';

describe("a course's first lessons", () => {
  test.each<[string, Lesson[], number]>([
    ['orders out of id order, ties, negative and fractional orders, another course among them', [lesson('b', 'c1', 3), lesson('a', 'c1', 3), lesson('c', 'c1', -1), lesson('d', 'c2', 0), lesson('e', 'c1', 2.5), lesson('f', 'c1', 10)], 3],
    ['fewer lessons than asked for', [lesson('x', 'c1', 2), lesson('y', 'c1', 1)], 100],
    ['no lesson', [], 5],
  ])('%s: the first of the whole list, in its order', async (_name, lessons, count) => {
    const { store } = freshStore();
    await store.lessons.bulkPut(lessons);
    const whole = await loadLessons(store, 'c1');
    expect(await loadFirstLessons(store, 'c1', count)).toEqual(whole.slice(0, count));
  });

  test('a lesson without an order leaves the page to wait for the whole list', async () => {
    const { store } = freshStore();
    const { order: _none, ...unordered } = lesson('z', 'c1', 0);
    await store.lessons.bulkPut([lesson('a', 'c1', 1), unordered as Lesson]);
    expect(await loadFirstLessons(store, 'c1')).toBeNull();
  });
});
