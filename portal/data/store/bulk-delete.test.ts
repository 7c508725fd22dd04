// bulkDelete frees many rows without reading them first: it must still wake every live query
// over the table, and one bad key must leave every row in place.
import { describe, expect, test } from 'vitest';
import { startLiveQuery } from './live-query';
import { freshStore, lesson } from '../../../tests/unit-support/store-fixtures';

describe('bulkDelete', () => {
  test('deletes the listed keys, ignores absent ones, and a live query over the table sees it', async () => {
    const { store } = freshStore();
    await store.lessons.bulkPut([lesson('a', 'c1', 1), lesson('b', 'c1', 2), lesson('c', 'c2', 1)]);
    const seen: string[][] = [];
    const live = startLiveQuery(store, (reader) => reader.lessons.where('courseId').equals('c1').toArray(), {
      next: (rows) => seen.push(rows.map((row) => row.id)),
      error: (error) => {
        throw error;
      },
    });
    await expect.poll(() => seen.length).toBe(1);
    await store.transaction(['lessons'], (tables) => tables.lessons.bulkDelete(['a', 'missing']));
    await expect.poll(() => seen.at(-1)).toEqual(['b']);
    live.stop();
    expect((await store.lessons.toArray()).map((row) => row.id)).toEqual(['b', 'c']);
  });

  test('a key that is no key deletes nothing', async () => {
    const { store } = freshStore();
    await store.lessons.bulkPut([lesson('a', 'c1', 1), lesson('b', 'c1', 2)]);
    await expect(store.lessons.bulkDelete(['a', undefined as never])).rejects.toThrow();
    expect((await store.lessons.toArray()).map((row) => row.id)).toEqual(['a', 'b']);
  });
});
