import { describe, expect, test } from 'vitest';
import { freshStore, progressRow } from '../../../tests/unit-support/store-fixtures';

// Thousands of records under one index value are read in groups when they lie together and
// in one go when they are scattered among others' rows: either way exactly those records,
// in the order of their keys.
describe('thousands of records under one index value', () => {
  test.each([
    ['lying together', (n: number) => (n < 2_500 ? 'me' : `other-${n % 9}`)],
    ['scattered among nine others', (n: number) => (n % 10 === 0 ? 'me' : `other-${n % 10}`)],
    ['mostly together with a few others between', (n: number) => (n % 50 === 7 ? 'other' : 'me')],
  ])('%s', async (_layout, ownerOf) => {
    const { store } = freshStore();
    const rows = Array.from({ length: 25_000 }, (_, n) => progressRow('c1', `l${n}`, { owner: ownerOf(n), synced: 0 }));
    await store.progress.bulkPut(rows as never);
    const expected = (await store.progress.toArray()).filter((row) => row.owner === 'me');
    expect(expected.length).toBeGreaterThan(1_000);
    const read = await store.progress.where('owner+synced').equals(['me', 0]).toArray();
    expect(read).toEqual(expected);
  });
});
