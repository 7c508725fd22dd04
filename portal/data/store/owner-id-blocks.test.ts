// Ids given by owner: whoever else writes in between, one owner's rows get ids next to each
// other; no id is ever given twice, also to rows stored by earlier versions or put side by side.
import { describe, expect, test } from 'vitest';
import { ID_BLOCK_SIZE } from './owner-id-blocks';
import type { ProgressRecord } from './schema';
import { freshStore, progressRow, rawRead } from '../../../tests/unit-support/store-fixtures';

const row = (owner: string, lessonId = 'l') => progressRow('c1', lessonId, { owner });

async function idsByOwner(factory: IDBFactory): Promise<Record<string, number[]>> {
  const grouped: Record<string, number[]> = {};
  for (const stored of await rawRead<ProgressRecord>(factory, 'progress')) (grouped[stored.owner] ??= []).push(stored.id);
  return grouped;
}

describe('ids given by owner', () => {
  test.each([
    { case: 'one owner alone counts 1, 2, 3', turns: ['a', 'a', 'a'], ids: { a: [1, 2, 3] } },
    {
      case: 'owners taking turns each keep a block of their own',
      turns: ['a', 'b', 'a', 'c', 'b', 'a'],
      ids: { a: [1, 2, 3], b: [1025, 1026], c: [2049] },
    },
  ])('$case', async ({ turns, ids }) => {
    const { store, factory } = freshStore();
    for (const owner of turns) await store.progress.put(row(owner));
    expect(await idsByOwner(factory)).toEqual(ids);
  });

  test('a full block is followed by a new one above every id in the table', async () => {
    const { store, factory } = freshStore();
    await store.progress.bulkPut(Array.from({ length: ID_BLOCK_SIZE }, () => row('a')));
    await store.progress.put(row('b'));
    await store.progress.put(row('a'));
    const ids = await idsByOwner(factory);
    expect(ids.b).toEqual([ID_BLOCK_SIZE + 1]);
    expect(ids.a!.slice(-2)).toEqual([ID_BLOCK_SIZE, 2 * ID_BLOCK_SIZE + 1]);
  });

  test('rows stored with one counter for everyone are never overwritten: an owner goes on after its last id only when nobody is above it', async () => {
    const { store, factory } = freshStore();
    // As the single counter left them: a, b, a, b.
    await store.progress.bulkPut([1, 2, 3, 4].map((id) => ({ ...row(id % 2 ? 'a' : 'b'), id })));
    await store.progress.put(row('a'));
    await store.progress.put(row('b'));
    expect(await idsByOwner(factory)).toEqual({ a: [1, 3, 1025], b: [2, 4, 5] });
  });

  test('puts side by side in one transaction, and one bulk write of interleaved owners, give distinct ids grouped by owner', async () => {
    const { store, factory } = freshStore();
    await store.transaction(['progress'], async ({ progress }) => {
      await Promise.all([progress.put(row('a', '1')), progress.put(row('b', '1')), progress.put(row('a', '2'))]);
      await progress.bulkPut(Array.from({ length: 6 }, (_, n) => row(n % 2 ? 'a' : 'b', `bulk-${n}`)));
    });
    expect(await idsByOwner(factory)).toEqual({ a: [1, 2, 3, 4, 5], b: [1025, 1026, 1027, 1028] });
  });

  test('a row that carries its id keeps it', async () => {
    const { store, factory } = freshStore();
    await store.progress.put({ ...row('a'), id: 77 });
    expect(await store.progress.put(row('a'))).toBe(78);
    expect(await idsByOwner(factory)).toEqual({ a: [77, 78] });
  });
});
