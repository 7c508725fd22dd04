import { IDBKeyRange as FakeKeyRange } from 'fake-indexeddb';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { freshStore, progressRow } from '../../../tests/unit-support/store-fixtures';

// A long list of primary keys may be read as one range; the result must be exactly the rows
// of the listed keys, in ascending key order, whether the keys fill their range or not.
describe('anyOf on many primary keys', () => {
  // The range read needs the platform's key ranges, which a page always has.
  beforeAll(() => void ((globalThis as { IDBKeyRange?: unknown }).IDBKeyRange = FakeKeyRange));
  afterAll(() => void delete (globalThis as { IDBKeyRange?: unknown }).IDBKeyRange);

  test.each([
    { name: 'dense with gaps', keys: Array.from({ length: 300 }, (_, i) => i + 1).filter((key) => key % 7 !== 0) },
    { name: 'sparse', keys: Array.from({ length: 80 }, (_, i) => 1 + i * 5) },
    { name: 'unordered with repeats and missing keys', keys: [...Array.from({ length: 100 }, (_, i) => 200 - i), 5, 5, 999_999] },
  ])('$name', async ({ keys }) => {
    const { store } = freshStore();
    await store.progress.bulkPut(Array.from({ length: 400 }, (_, i) => progressRow('c1', `l${i}`)));
    const expected = [...new Set(keys)].filter((key) => key <= 400).sort((a, b) => a - b);
    const rows = await store.progress.where('id').anyOf(keys).toArray();
    expect(rows.map((row) => row.id)).toEqual(expected);
    expect(await store.progress.where('id').anyOf(keys).modify({ synced: 1 })).toBe(expected.length);
    const marked = (await store.progress.toArray()).filter((row) => row.synced === 1).map((row) => row.id);
    expect(marked).toEqual(expected);
  });
});
