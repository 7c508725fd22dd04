import { describe, expect, test, vi } from 'vitest';
import type { ChangeSet } from './change-set';
import type { LocalStore, StoreReader } from './local-store';
import { startLiveQuery, type LiveQuery, type LiveQueryFunction } from './live-query';
import { tableNames } from './schema';
import { ACCOUNT, course, delay, freshStore, lesson, progressRow } from '../../../tests/unit-support/store-fixtures';
import { seededRandom } from '../../../tests/unit-support/seeded-random';

// Follows a live query and counts its runs, for the assertions below.
function follow<T>(store: LocalStore, query: LiveQueryFunction<T>) {
  const followed = {
    runs: 0,
    running: 0,
    mostRunning: 0,
    results: [] as T[],
    error: undefined as Error | undefined,
    latest: () => followed.results[followed.results.length - 1],
    live: undefined as unknown as LiveQuery,
  };
  followed.live = startLiveQuery(
    store,
    async (reader) => {
      followed.runs += 1;
      followed.running += 1;
      followed.mostRunning = Math.max(followed.mostRunning, followed.running);
      try {
        return await query(reader);
      } finally {
        followed.running -= 1;
      }
    },
    { next: (result) => followed.results.push(result), error: (error) => (followed.error = error) },
  );
  return followed;
}

// Lets every pending store request, commit and rerun happen: a read-write transaction over
// every table starts only after all transactions created before it have ended, and a rerun
// started meanwhile is caught by the next round.
async function settle(store: LocalStore): Promise<void> {
  for (let i = 0; i < 3; i += 1) {
    await store.transaction(tableNames, () => undefined);
    await delay(1);
  }
}

const allProgress = (reader: StoreReader) => reader.progress.toArray();
const progressOf = (courseId: string) => (reader: StoreReader) => reader.progress.where('courseId').equals(courseId).toArray();

describe('change sets', () => {
  test('put lists the key and the new index values; a write of 50 records marks the whole table', async () => {
    const { store } = freshStore();
    const published: ChangeSet[] = [];
    store.changes.subscribe((changes) => published.push(changes));
    await store.progress.put(progressRow('c1', 'l1'));
    await store.lessons.bulkPut(Array.from({ length: 49 }, (_, i) => lesson(`l${i}`, 'c1', i)));
    await store.lessons.bulkPut(Array.from({ length: 50 }, (_, i) => lesson(`m${i}`, 'c2', i)));

    const progress = published[0]!.get('progress')!;
    expect(progress.whole).toBe(false);
    expect(progress.keys).toEqual([1]);
    expect(Object.fromEntries(progress.indexValues)).toEqual({
      courseId: ['c1'],
      lessonId: ['l1'],
      synced: [0],
      owner: [ACCOUNT],
      'owner+synced': [[ACCOUNT, 0]],
      'owner+courseId': [[ACCOUNT, 'c1']],
    });
    expect(published[1]!.get('lessons')).toMatchObject({ whole: false });
    expect(published[1]!.get('lessons')!.keys).toHaveLength(49);
    expect(published[2]!.get('lessons')).toMatchObject({ whole: true, keys: [] });
  });
});

describe('delete', () => {
  test('lists the key and the index values the record was listed under; an absent key changes nothing and publishes nothing', async () => {
    const { store } = freshStore();
    await store.lessons.bulkPut([lesson('l1', 'c1', 3), lesson('l2', 'c1', 4)]);
    const published: ChangeSet[] = [];
    store.changes.subscribe((changes) => published.push(changes));
    await store.lessons.delete('l1');
    await store.lessons.delete('absent');
    expect(published).toHaveLength(1);
    const change = published[0]!.get('lessons')!;
    expect(change.keys).toEqual(['l1']);
    expect(Object.fromEntries(change.indexValues)).toEqual({ courseId: ['c1'], order: [3], 'courseId+order': [['c1', 3]] });
    expect((await store.lessons.toArray()).map((row) => row.id)).toEqual(['l2']);
  });

  test('inside a transaction: kept with its writes, and gone from nothing when the body fails', async () => {
    const { store } = freshStore();
    await store.lessons.bulkPut([lesson('l1', 'c1', 1), lesson('l2', 'c1', 2)]);
    const published: ChangeSet[] = [];
    store.changes.subscribe((changes) => published.push(changes));
    await expect(
      store.transaction(['lessons'], async ({ lessons }) => {
        await lessons.delete('l1');
        // The body sees its own delete.
        expect(await lessons.get('l1')).toBeUndefined();
        throw new Error('abandoned');
      }),
    ).rejects.toThrow('abandoned');
    expect((await store.lessons.toArray()).map((row) => row.id)).toEqual(['l1', 'l2']);
    expect(published).toEqual([]);

    await store.transaction(['lessons'], async ({ lessons }) => {
      await lessons.delete('l1');
      await lessons.put(lesson('l3', 'c2', 1));
    });
    expect((await store.lessons.toArray()).map((row) => row.id)).toEqual(['l2', 'l3']);
    expect(published[0]!.get('lessons')!.keys).toEqual(['l1', 'l3']);
    expect(published[0]!.get('lessons')!.indexValues.get('courseId')).toEqual(['c1', 'c2']);
  });

  test('reruns the live queries that read the record, and not one of another course', async () => {
    const { store } = freshStore();
    await store.lessons.bulkPut([lesson('l1', 'c1', 1), lesson('l2', 'c1', 2), lesson('m1', 'c2', 1)]);
    const courseOne = follow(store, (reader) => reader.lessons.where('courseId').equals('c1').sortBy('order'));
    const courseTwo = follow(store, (reader) => reader.lessons.where('courseId').equals('c2').toArray());
    await settle(store);
    await store.lessons.delete('l1');
    await settle(store);
    expect(courseOne.latest()!.map((row) => row.id)).toEqual(['l2']);
    expect([courseOne.runs, courseTwo.runs]).toEqual([2, 1]);
  });

  test.each([undefined, null, true])('of %s fails', async (key) => {
    const { store } = freshStore();
    await expect(store.lessons.delete(key as unknown as string)).rejects.toThrow('delete on "lessons" needs a valid key');
  });
});

describe('live queries', () => {
  test('a new record of course c2 reruns the query of all records but not the one of course c1', async () => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    const everything = follow(store, allProgress);
    const courseOne = follow(store, progressOf('c1'));
    await settle(store);
    expect([everything.runs, courseOne.runs]).toEqual([1, 1]);

    await store.progress.put(progressRow('c2', 'l7'));
    await settle(store);
    expect([everything.runs, courseOne.runs]).toEqual([2, 1]);
    expect(everything.latest()!.map((row) => row.courseId)).toEqual(['c1', 'c2']);

    // Setting synced on a record the course query returned reruns it.
    await store.progress.where('id').equals(1).modify({ synced: 1 });
    await settle(store);
    expect(courseOne.runs).toBe(2);
    expect(courseOne.latest()!.map((row) => row.synced)).toEqual([1]);
  });

  test('a commit during the first run discards that run and delivers a list with the new record', async () => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    let openGate!: () => void;
    const gate = new Promise<void>((resolve) => (openGate = resolve));
    let firstRead!: () => void;
    const firstReadDone = new Promise<void>((resolve) => (firstRead = resolve));
    const followed = follow(store, async (reader) => {
      const rows = await reader.progress.toArray();
      firstRead();
      await gate;
      return rows;
    });
    await firstReadDone;
    await store.progress.put(progressRow('c1', 'l2'));
    openGate();
    await settle(store);
    expect(followed.runs).toBe(2);
    expect(followed.results).toHaveLength(1);
    expect(followed.results[0]!.map((row) => row.lessonId)).toEqual(['l1', 'l2']);
  });

  test('writes that change nothing, and transactions that fail, start no run', async () => {
    const { store } = freshStore();
    await store.progress.bulkPut([progressRow('c1', 'l1', { synced: 1 })]);
    await store.courses.put(course('c1'));
    const progress = follow(store, allProgress);
    const courses = follow(store, (reader) => reader.courses.toArray());
    await settle(store);

    await store.progress.where('synced').equals(1).modify({ synced: 1 });
    await expect(
      store.transaction(['courses', 'lessons'], async (tables) => {
        await tables.courses.put(course('c1', { title: 'changed' }));
        await tables.lessons.bulkPut([lesson('l1', 'c1', 1)]);
        throw new Error('abandoned');
      }),
    ).rejects.toThrow('abandoned');
    await settle(store);
    expect([progress.runs, courses.runs]).toEqual([1, 1]);
  });

  test('a get follows its key only; every delivered result is a new value', async () => {
    const { store } = freshStore();
    const followed = follow(store, (reader) => reader.courses.get('c1'));
    await settle(store);
    expect(followed.results).toEqual([undefined]);
    await store.courses.put(course('c2'));
    await settle(store);
    expect(followed.runs).toBe(1);
    await store.courses.put(course('c1'));
    await store.courses.put(course('c1'));
    await settle(store);
    expect(followed.results).toHaveLength(3);
    expect(followed.results[1]).toEqual(followed.results[2]);
    expect(followed.results[1]).not.toBe(followed.results[2]);
  });

  test('a failed run ends the live query with its error', async () => {
    const { store } = freshStore();
    let fail = false;
    const followed = follow(store, async (reader) => {
      const rows = await reader.progress.toArray();
      if (fail) throw new Error('cannot read progress');
      return rows;
    });
    await settle(store);
    fail = true;
    await store.progress.put(progressRow('c1', 'l1'));
    await settle(store);
    expect(followed.error?.message).toBe('cannot read progress');
    fail = false;
    await store.progress.put(progressRow('c1', 'l2'));
    await settle(store);
    expect(followed.runs).toBe(2);
    expect(followed.results).toHaveLength(1);
  });

  test('a live query cannot write', async () => {
    const { store } = freshStore();
    const followed = follow(store, (reader) => (reader.progress as unknown as LocalStore['progress']).put(progressRow('c1', 'l1')));
    await settle(store);
    expect(followed.error?.message).toBe('A live query can only read');
    expect(await store.progress.toArray()).toEqual([]);
  });

  test('nothing is delivered after stop', async () => {
    const { store } = freshStore();
    const followed = follow(store, allProgress);
    followed.live.stop();
    await store.progress.put(progressRow('c1', 'l1'));
    await settle(store);
    expect(followed.results).toEqual([]);
    expect(followed.runs).toBe(1);
  });

  test('seeded random writes: every live result equals a fresh read once the store is quiet', async () => {
    const { store } = freshStore();
    const random = seededRandom(20240611);
    const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)] as T;
    const courseIds = ['c1', 'c2', 'c3', '10'];
    const owners = [ACCOUNT, 'student-2'];

    const queries: Record<string, LiveQueryFunction<unknown>> = {
      all: allProgress,
      c1: progressOf('c1'),
      c2: progressOf('c2'),
      ten: progressOf('10'),
      unsynced: (reader) => reader.progress.where('synced').equals(0).toArray(),
      // One account's rows, through the compound indexes.
      mineUnsent: (reader) => reader.progress.where('owner+synced').equals([ACCOUNT, 0]).toArray(),
      mineOfC1: (reader) => reader.progress.where('owner+courseId').equals([ACCOUNT, 'c1']).toArray(),
      theirs: (reader) => reader.progress.where('owner').equals('student-2').toArray(),
      someIds: (reader) => reader.progress.where('id').anyOf([7, 2, 5]).toArray(),
      third: (reader) => reader.progress.get(3),
      lessonsOfC1: (reader) => reader.lessons.where('courseId').equals('c1').sortBy('order'),
      downloaded: async (reader) => (await reader.courses.toArray()).filter((row) => row.downloadedAt !== undefined),
      // Several tables in one query, as the progress view reads them, with a pause after the
      // reads so that commits land in the middle of runs.
      perCourse: async (reader) => {
        const courses = await reader.courses.toArray();
        const rows = await Promise.all(courses.map((row) => reader.progress.where('courseId').equals(row.id).toArray()));
        await delay(1);
        return courses.map((row, i) => [row.id, rows[i]!.length]);
      },
    };
    const followed = Object.fromEntries(Object.entries(queries).map(([name, query]) => [name, follow(store, query)]));

    const writes: Array<() => Promise<unknown>> = [
      () => store.progress.put(progressRow(pick(courseIds), `l${Math.floor(random() * 5)}`, { owner: pick(owners) })),
      () => store.progress.where('synced').equals(0).modify({ synced: 1 }),
      () => store.progress.where('owner+synced').equals([pick(owners), 0]).modify({ synced: 1 }),
      () => store.progress.where('id').anyOf([1, 2, 3, 4, 5, 6, 7, 8].filter(() => random() < 0.4)).modify({ synced: 1 }),
      async () => {
        const rows = await store.progress.toArray();
        if (rows.length === 0) return;
        // A rewrite that moves a record to another course, or another owner.
        await store.progress.put({ ...pick(rows), courseId: pick(courseIds), owner: pick(owners), synced: 0 });
      },
      () => store.lessons.bulkPut(Array.from({ length: 1 + Math.floor(random() * 70) }, (_, i) => lesson(`l${Math.floor(random() * 90)}`, pick(courseIds), i % 4))),
      () => store.courses.put(course(pick(courseIds), random() < 0.5 ? { downloadedAt: 1 } : {})),
      () => store.lessons.delete(`l${Math.floor(random() * 90)}`),
      () => store.courses.delete(pick(courseIds)),
      // A re-download: the course's lessons replaced by fewer, in one transaction.
      () =>
        store.transaction(['lessons'], async (tables) => {
          const courseId = pick(courseIds);
          const stored = await tables.lessons.where('courseId').equals(courseId).toArray();
          for (const row of stored) if (random() < 0.5) await tables.lessons.delete(row.id);
          await tables.lessons.put(lesson(`l${Math.floor(random() * 90)}`, courseId, 1));
        }),
      () => store.progress.bulkPut(Array.from({ length: random() < 0.3 ? 55 : 3 }, () => progressRow(pick(courseIds), 'bulk'))),
      () =>
        store
          .transaction(['courses', 'progress'], async (tables) => {
            await tables.progress.put(progressRow(pick(courseIds), 'in-transaction'));
            await tables.courses.put(course(pick(courseIds), { downloadedAt: 2 }));
            if (random() < 0.5) throw new Error('abandoned on purpose');
          })
          .catch(() => undefined),
    ];

    for (let step = 0; step < 60; step += 1) {
      // Up to three writes, a few milliseconds apart, so that changes are published while runs are under way.
      const batch = Array.from({ length: 1 + Math.floor(random() * 3) }, () => {
        const write = pick(writes);
        const wait = Math.floor(random() * 3);
        return delay(wait).then(write);
      });
      await Promise.all(batch);
      await vi.waitFor(async () => {
        for (const [name, query] of Object.entries(queries)) {
          expect(followed[name]!.latest(), `${name} after step ${step}`).toEqual(await query(store as unknown as StoreReader));
        }
      });
      await settle(store);
      for (const [name, query] of Object.entries(queries)) {
        expect(followed[name]!.latest(), `${name} still right after step ${step}`).toEqual(await query(store as unknown as StoreReader));
      }
    }
    for (const one of Object.values(followed)) {
      expect(one.mostRunning).toBe(1);
      expect(one.error).toBeUndefined();
    }
    expect((await store.progress.toArray()).length).toBeGreaterThan(20);
  }, 60_000);
});
