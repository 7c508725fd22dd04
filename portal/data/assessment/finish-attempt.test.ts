import { describe, expect, test } from 'vitest';
import { ACCOUNT, freshStore, rawRead } from '../../../tests/unit-support/store-fixtures';
import { finishedAttempt } from './assessment-scoring';
import { storeFinishedAttempt } from './finish-attempt';

describe('storeFinishedAttempt', () => {
  test('stores the result and its completion record, both unsent and both the account\'s', async () => {
    const { store, factory } = freshStore();
    await storeFinishedAttempt(store, ACCOUNT, finishedAttempt('c1', [{ id: 'q1' }], [], new Map(), () => 5));
    expect(await rawRead(factory, 'assessments')).toEqual([expect.objectContaining({ id: 1, owner: ACCOUNT, courseId: 'c1', synced: 0 })]);
    expect(await rawRead(factory, 'progress')).toEqual([expect.objectContaining({ id: 1, owner: ACCOUNT, lessonId: 'assessment', synced: 0 })]);
  });

  test('a completion record the store refuses leaves no result behind either', async () => {
    const { store, factory } = freshStore();
    const attempt = finishedAttempt('c1', [{ id: 'q1' }], [], new Map(), () => 5);
    // A function cannot be stored: the second write of the unit fails inside the platform.
    const refused = { ...attempt, completion: { ...attempt.completion, topic: (() => 'x') as unknown as string } };
    await expect(storeFinishedAttempt(store, ACCOUNT, refused)).rejects.toThrow();
    expect(await rawRead(factory, 'assessments')).toEqual([]);
    expect(await rawRead(factory, 'progress')).toEqual([]);

    await storeFinishedAttempt(store, ACCOUNT, attempt);
    expect(await rawRead(factory, 'assessments')).toHaveLength(1);
  });
});
