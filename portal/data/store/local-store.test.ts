import { IDBFactory, forceCloseDatabase } from 'fake-indexeddb';
import { describe, expect, test } from 'vitest';
import type { ChangeSet } from './change-set';
import { LocalStore } from './local-store';
import { SCHEMA_VERSION, type Course, type Lesson } from './schema';
import { StoreError } from './store-error';
import { PUT_CHUNK_SIZE } from './table';
import { answer, assessmentRow, course, delay, freshStore, lesson, progressRow, rawRead } from '../../../tests/unit-support/store-fixtures';

describe('opening', () => {
  test('creates LearningAppDB at the current version with the ten tables as declared', async () => {
    const { store, factory } = freshStore();
    await store.courses.toArray();

    const database = await new Promise<IDBDatabase>((resolve, reject) => {
      const open = factory.open('LearningAppDB');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    expect(database.version).toBe(SCHEMA_VERSION);
    const transaction = database.transaction([...database.objectStoreNames], 'readonly');
    const found = Object.fromEntries(
      [...database.objectStoreNames].map((name) => {
        const table = transaction.objectStore(name);
        const indexes = [...table.indexNames].map((index) => {
          const keyPath = table.index(index).keyPath;
          return Array.isArray(keyPath) ? `[${keyPath.join('+')}]` : String(keyPath);
        });
        return [name, [(table.autoIncrement ? '++' : '') + String(table.keyPath), ...indexes.sort()].join(', ')];
      }),
    );
    database.close();
    const sortedIndexes = (text: string) => {
      const [key, ...indexes] = text.split(', ');
      return [key, ...indexes.sort()].join(', ');
    };
    expect(found).toEqual({
      courses: sortedIndexes('id, grade, subject'),
      lessons: sortedIndexes('id, courseId, order, [courseId+order]'),
      questions: sortedIndexes('id, courseId, lessonId, assessmentId'),
      answers: sortedIndexes('id, questionId'),
      progress: sortedIndexes('++id, courseId, lessonId, synced, owner, [owner+synced], [owner+courseId]'),
      assessments: sortedIndexes('++id, courseId, assessmentId, synced, owner, [owner+synced]'),
      media: sortedIndexes('url, cachedAt'),
      mediaPieces: 'key',
      downloads: sortedIndexes('key, owner, courseId'),
      lastOpened: sortedIndexes('key, owner'),
    });
  });

  test('operations issued before the database is open wait for it and run in order', async () => {
    const { store } = freshStore();
    const write = store.courses.put(course('c1', { title: 'first' }));
    const read = store.courses.get('c1');
    const overwrite = store.courses.put(course('c1', { title: 'second' }));
    const readAgain = store.courses.get('c1');
    await write;
    expect((await read)?.title).toBe('first');
    await overwrite;
    expect((await readAgain)?.title).toBe('second');
  });

  test('an opening failure fails every operation with that error', async () => {
    const factory = new IDBFactory();
    // A newer version of the database already exists, so this version cannot be opened.
    await new Promise<void>((resolve) => {
      const open = factory.open('LearningAppDB', SCHEMA_VERSION + 1);
      open.onsuccess = () => {
        open.result.close();
        resolve();
      };
    });
    const store = new LocalStore({ factory });
    const results = await Promise.allSettled([store.courses.get('c1'), store.progress.put(progressRow('c1', 'l1')), store.transaction(['courses'], async () => 1)]);
    const reasons = results.map((result) => (result.status === 'rejected' ? (result.reason as Error).name : 'fulfilled'));
    expect(reasons).toEqual(['VersionError', 'VersionError', 'VersionError']);
    await expect(store.lessons.toArray()).rejects.toMatchObject({ name: 'VersionError' });
  });

  test('a connection the platform closes is opened again at the next operation', async () => {
    const factory = new IDBFactory();
    const connections: IDBDatabase[] = [];
    const watched = {
      open: (name: string, version?: number) => {
        const request = factory.open(name, version);
        request.addEventListener('success', () => connections.push(request.result));
        return request;
      },
    } as unknown as IDBFactory;
    const store = new LocalStore({ factory: watched });
    await store.courses.put(course('c1'));
    forceCloseDatabase(connections[0] as unknown as Parameters<typeof forceCloseDatabase>[0]);
    expect((await store.courses.get('c1'))?.id).toBe('c1');
    expect(connections).toHaveLength(2);
  });

  test('a page without an indexed database fails with a clear message', async () => {
    const store = new LocalStore({ factory: () => undefined });
    await expect(store.courses.toArray()).rejects.toThrow('This page offers no indexed database');
  });
});

describe('keys and records', () => {
  test('the text 5 does not find the record whose key is the number 5', async () => {
    const { store } = freshStore();
    await store.progress.put({ ...progressRow('c1', 'l1'), id: 5 });
    expect(await store.progress.get('5' as unknown as number)).toBeUndefined();
    expect((await store.progress.get(5))?.lessonId).toBe('l1');
    expect(await store.progress.where('id').equals('5' as unknown as number).toArray()).toEqual([]);
  });

  test('assigned keys count 1, 2, 3 from an empty table, are written into the record and never reused', async () => {
    const { store } = freshStore();
    expect(await store.progress.put(progressRow('c1', 'l1'))).toBe(1);
    expect(await store.progress.put(progressRow('c1', 'l2'))).toBe(2);
    expect(await store.assessments.put(assessmentRow('c1'))).toBe(1);
    // A failed transaction does not hand its key to a later record's neighbour.
    await expect(
      store.transaction(['progress'], async (tables) => {
        await tables.progress.put(progressRow('c1', 'l3'));
        throw new Error('abandon');
      }),
    ).rejects.toThrow('abandon');
    const third = await store.progress.put(progressRow('c1', 'l4'));
    expect(third).toBeGreaterThan(2);
    const rows = await store.progress.toArray();
    expect(rows.map((row) => [row.id, row.lessonId])).toEqual([
      [1, 'l1'],
      [2, 'l2'],
      [third, 'l4'],
    ]);
  });

  test('lessons 10, 2 and 9 of c1 come in text order, and by order with ties in id order', async () => {
    const { store } = freshStore();
    await store.lessons.bulkPut([lesson('10', 'c1', 2), lesson('2', 'c1', 1), lesson('9', 'c1', 2), lesson('1', 'c2', 0)]);
    const selected = await store.lessons.where('courseId').equals('c1').toArray();
    expect(selected.map((row) => row.id)).toEqual(['10', '2', '9']);
    const sorted = await store.lessons.where('courseId').equals('c1').sortBy('order');
    expect(sorted.map((row) => row.id)).toEqual(['2', '10', '9']);
  });

  test('sortBy counts absent and incomparable values as equal, keeping the selection order for them', async () => {
    const { store } = freshStore();
    const withOrder = (id: string, order: unknown) => ({ ...lesson(id, 'c1', 0), order }) as unknown as Lesson;
    await store.lessons.bulkPut([withOrder('d', undefined), withOrder('b', Number.NaN), withOrder('a', undefined), withOrder('c', Number.NaN)]);
    const sorted = await store.lessons.where('courseId').equals('c1').sortBy('order');
    expect(sorted.map((row) => row.id)).toEqual(['a', 'b', 'c', 'd']);
  });

  test('anyOf orders by the value, then by primary key, whatever the order of the list', async () => {
    const { store } = freshStore();
    await store.answers.bulkPut([answer('a3', 'q2'), answer('a1', 'q2'), answer('a2', 'q1'), answer('a0', 'q3'), answer('a4', 'q1')]);
    const found = await store.answers.where('questionId').anyOf(['q2', 'q1', 'q2']).toArray();
    expect(found.map((row) => `${row.questionId}/${row.id}`)).toEqual(['q1/a2', 'q1/a4', 'q2/a1', 'q2/a3']);
    expect(await store.answers.where('questionId').anyOf([]).toArray()).toEqual([]);
    const byId = await store.progress.where('id').anyOf([3, 1]).toArray();
    expect(byId).toEqual([]);
  });

  test('a record whose indexed field is absent or no key is stored but not listed by that index', async () => {
    const { store } = freshStore();
    const orphan = { ...lesson('l9', 'c1', 1), courseId: undefined } as unknown as Lesson;
    await store.lessons.bulkPut([orphan, lesson('l1', 'c1', 1)]);
    expect((await store.lessons.where('courseId').equals('c1').toArray()).map((row) => row.id)).toEqual(['l1']);
    expect((await store.lessons.get('l9'))?.title).toBe('Lesson l9');

    await store.progress.put({ ...progressRow('c1', 'l1'), synced: true as unknown as 0 });
    await store.progress.put(progressRow('c1', 'l2', { synced: 1 }));
    expect((await store.progress.where('synced').equals(1).toArray()).map((row) => row.lessonId)).toEqual(['l2']);
    expect(await store.progress.toArray()).toHaveLength(2);
  });

  test('put replaces the whole record: a field missing from the new one is gone', async () => {
    const { store } = freshStore();
    await store.courses.put(course('c1', { description: 'old text', downloadedAt: 5 }));
    await store.courses.put(course('c1', { title: 'renamed' }));
    const stored = await store.courses.get('c1');
    expect(stored).toEqual({ id: 'c1', title: 'renamed', grade: 7, subject: 'Maths' });
  });

  test('fields the program never reads are kept', async () => {
    const { store } = freshStore();
    const fromServer = { ...course('c1'), teacher: { name: 'R. Ames' }, tags: ['x', 2], flag: false } as Course;
    await store.courses.put(fromServer);
    expect(await store.courses.get('c1')).toEqual(fromServer);
  });

  test('reads return independent copies', async () => {
    const { store } = freshStore();
    const original = lesson('l1', 'c1', 1, { mediaUrls: ['https://x/a.mp4'] });
    await store.lessons.put(original);
    original.title = 'changed after the write';
    const first = await store.lessons.get('l1');
    first!.mediaUrls.push('https://x/b.mp4');
    first!.title = 'changed after the read';
    const [listed] = await store.lessons.toArray();
    listed!.order = 99;
    expect(await store.lessons.get('l1')).toEqual(lesson('l1', 'c1', 1, { mediaUrls: ['https://x/a.mp4'] }));
  });

  describe('values that are no key make the operation fail', () => {
    const cases: Array<[string, (store: LocalStore) => Promise<unknown>]> = [
      ['get with nothing', (store) => store.courses.get(undefined as unknown as string)],
      ['get with null', (store) => store.courses.get(null as unknown as string)],
      ['get with a boolean', (store) => store.progress.get(true as unknown as number)],
      ['equals with null', (store) => store.lessons.where('courseId').equals(null as unknown as string).toArray()],
      ['equals with a boolean', (store) => store.progress.where('synced').equals(false as unknown as 0).toArray()],
      ['anyOf holding nothing', (store) => store.answers.where('questionId').anyOf(['q1', undefined as unknown as string]).toArray()],
      ['sortBy after equals with nothing', (store) => store.lessons.where('courseId').equals(undefined as unknown as string).sortBy('order')],
      ['modify after equals with a boolean', (store) => store.progress.where('synced').equals(true as unknown as 0).modify({ synced: 1 })],
      ['where on a field without index', (store) => store.lessons.where('title' as 'courseId').equals('x').toArray()],
    ];
    test.each(cases)('%s', async (_name, operation) => {
      const { store } = freshStore();
      await expect(operation(store)).rejects.toBeInstanceOf(StoreError);
    });
  });

  test('a write without a valid primary key fails, and a bulkPut with one such record stores none', async () => {
    const { store, factory } = freshStore();
    await expect(store.lessons.put({ ...lesson('x', 'c1', 1), id: undefined } as unknown as Lesson)).rejects.toThrow(/no valid key in "id"/);
    await expect(store.courses.put({ ...course('x'), id: true } as unknown as Course)).rejects.toThrow(/no valid key in "id"/);
    await expect(store.answers.bulkPut([answer('a1', 'q1'), { ...answer('a2', 'q1'), id: null } as unknown as ReturnType<typeof answer>])).rejects.toThrow(
      /Record 2 for "answers"/,
    );
    // 60 records: the platform path for large writes fails the same way.
    const many = Array.from({ length: 60 }, (_, i) => answer(`a${i}`, 'q1'));
    many[59] = { ...answer('bad', 'q1'), id: undefined } as unknown as ReturnType<typeof answer>;
    await expect(store.answers.bulkPut(many)).rejects.toBeInstanceOf(StoreError);
    expect(await rawRead(factory, 'answers')).toEqual([]);
    expect(await rawRead(factory, 'lessons')).toEqual([]);
  });
});

describe('large reads and writes', () => {
  // Past one chunk of puts, each chunk placed from an earlier chunk's callback.
  const COUNT = PUT_CHUNK_SIZE * 2 + 7;
  const many = (questionId: string) => Array.from({ length: COUNT }, (_, i) => answer(`a${String(i).padStart(5, '0')}`, questionId));

  test('a bulkPut of several chunks in a transaction stores every record, and a bad record in the last chunk stores none', async () => {
    const { store, factory } = freshStore();
    await store.transaction(['answers', 'courses'], async (tables) => {
      await tables.answers.bulkPut(many('q1'));
      await tables.courses.put(course('c1'));
    });
    expect(await store.answers.where('questionId').equals('q1').toArray()).toHaveLength(COUNT);

    const broken = many('q2');
    // Not copyable: the platform refuses it at its put, in the third chunk.
    (broken[COUNT - 1] as unknown as { text: unknown }).text = () => 'no';
    await expect(
      store.transaction(['answers', 'courses'], async (tables) => {
        await tables.courses.put(course('c2'));
        await tables.answers.bulkPut(broken);
      }),
    ).rejects.toThrow();
    expect((await rawRead(factory, 'answers')).filter((row) => (row as { questionId: string }).questionId === 'q2')).toEqual([]);
    expect(await store.courses.get('c2')).toBeUndefined();
  });

  test('reads of many records under one value, or of many values, find exactly theirs in order among interleaved others', async () => {
    const { store } = freshStore();
    // Answers of q1 and q2 alternate by id; q1 has more than one group of reads.
    const rows = Array.from({ length: 2_600 }, (_, i) => answer(`a${String(i).padStart(5, '0')}`, i % 2 === 0 ? 'q1' : 'q2'));
    const questions = Array.from({ length: 130 }, (_, i) => `m${String(i).padStart(3, '0')}`);
    // Two answers per wanted question, and one of a question in between that is not wanted.
    rows.push(...questions.flatMap((q) => [answer(`${q}-b`, q), answer(`${q}-a`, q), answer(`${q}-z`, `${q}x`)]));
    await store.answers.bulkPut(rows);
    const q1 = await store.answers.where('questionId').equals('q1').toArray();
    expect(q1.map((row) => row.id)).toEqual(rows.filter((row) => row.questionId === 'q1').map((row) => row.id));
    const many = await store.answers.where('questionId').anyOf([...questions].reverse()).toArray();
    expect(many.map((row) => row.id)).toEqual(questions.flatMap((q) => [`${q}-a`, `${q}-b`]));
  });

  test('primaryKeysBetween gives the ids filed under a value or a range of an index, without the records; recordsBetween the records', async () => {
    const { store } = freshStore();
    await store.answers.bulkPut([answer('a3', 'q2'), answer('a1', 'q1'), answer('a2', 'q3'), answer('a4', 'q9')]);
    expect(await store.answers.primaryKeysBetween('questionId', 'q1', 'q1')).toEqual(['a1']);
    expect(await store.answers.primaryKeysBetween('questionId', 'q1', 'q3')).toEqual(['a1', 'a3', 'a2']);
    expect(await store.answers.primaryKeysBetween('questionId', 'q3', 'q1')).toEqual([]);
    expect(await store.answers.primaryKeysBetween('id', 'a2', 'a4')).toEqual(['a2', 'a3', 'a4']);
    expect(await store.answers.primaryKeysBetween('questionId', 'q1', 'q9', 2)).toEqual(['a1', 'a3']);
    expect(await store.answers.countBetween('questionId', 'q2', 'q9')).toBe(3);
    expect(await store.answers.countBetween('questionId', 'q9', 'q2')).toBe(0);
    expect(await store.answers.recordsBetween('questionId', 'q1', 'q9', 3)).toEqual([answer('a1', 'q1'), answer('a3', 'q2'), answer('a2', 'q3')]);
    expect(await store.answers.recordsBetween('questionId', 'q9', 'q1')).toEqual([]);
  });
});

describe('modify', () => {
  test('sets the fields on every selected record and yields the number selected', async () => {
    const { store } = freshStore();
    for (const lessonId of ['l1', 'l2', 'l3']) await store.progress.put(progressRow('c1', lessonId));
    await store.progress.put(progressRow('c2', 'l9'));
    expect(await store.progress.where('id').anyOf([1, 3, 4]).modify({ synced: 1 })).toBe(3);
    const rows = await store.progress.toArray();
    expect(rows.map((row) => [row.id, row.synced])).toEqual([
      [1, 1],
      [2, 0],
      [3, 1],
      [4, 1],
    ]);
    expect(rows[0]).toEqual({ ...progressRow('c1', 'l1'), id: 1, synced: 1 });
  });

  test('records that already hold the values are not rewritten, so nothing is published', async () => {
    const { store } = freshStore();
    await store.progress.bulkPut([progressRow('c1', 'l1', { synced: 1 }), progressRow('c1', 'l2', { synced: 1 })]);
    const published: ChangeSet[] = [];
    store.changes.subscribe((changes) => published.push(changes));
    expect(await store.progress.where('synced').equals(1).modify({ synced: 1 })).toBe(2);
    expect(published).toEqual([]);
  });

  test('works in chunks of 200: 40 rewrites in each of two chunks are listed, not marked as the whole table', async () => {
    const { store } = freshStore();
    const rows = Array.from({ length: 400 }, (_, i) => progressRow('c1', `l${i}`, { synced: i % 5 === 0 ? 0 : 1 }));
    await store.progress.bulkPut(rows);
    const published: ChangeSet[] = [];
    store.changes.subscribe((changes) => published.push(changes));
    expect(await store.progress.where('courseId').equals('c1').modify({ synced: 1 })).toBe(400);
    expect(published).toHaveLength(1);
    const change = published[0]!.get('progress')!;
    expect(change.whole).toBe(false);
    expect(change.keys).toHaveLength(80);
    expect(change.indexValues.get('synced')).toHaveLength(160);
    expect(change.indexValues.has('courseId')).toBe(false);

    // 60 rewrites within one chunk mark the whole table.
    await store.progress.bulkPut(Array.from({ length: 60 }, (_, i) => progressRow('c2', `m${i}`)));
    published.length = 0;
    await store.progress.where('courseId').equals('c2').modify({ synced: 1 });
    expect(published[0]!.get('progress')!.whole).toBe(true);
  });

  test('cannot change the primary key', async () => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    await expect(store.progress.where('id').equals(1).modify({ id: 7 } as never)).rejects.toThrow(/cannot change the primary key/);
    expect((await store.progress.toArray()).map((row) => row.id)).toEqual([1]);
  });
});

describe('transactions', () => {
  const bundleTables = ['courses', 'lessons', 'questions', 'answers'] as const;

  async function snapshot(store: LocalStore) {
    return {
      courses: await store.courses.toArray(),
      lessons: await store.lessons.toArray(),
      questions: await store.questions.toArray(),
      answers: await store.answers.toArray(),
    };
  }

  test('commits every write together when the body completes, also across awaited timers', async () => {
    const { store, factory } = freshStore();
    const published: ChangeSet[] = [];
    store.changes.subscribe((changes) => published.push(changes));
    const result = await store.transaction(bundleTables, async (tables) => {
      const stored = await tables.courses.get('c1');
      await tables.courses.put(course('c1', { downloadedAt: stored?.downloadedAt ?? 42 }));
      await delay(5);
      await tables.lessons.bulkPut([lesson('l1', 'c1', 1), lesson('l2', 'c1', 2)]);
      await delay(5);
      await tables.questions.bulkPut([{ id: 'q1', courseId: 'c1', text: 'Why?' }]);
      await tables.answers.bulkPut([answer('a1', 'q1', true)]);
      // The body sees its own writes.
      return (await tables.lessons.where('courseId').equals('c1').toArray()).length;
    });
    expect(result).toBe(2);
    expect(await rawRead(factory, 'courses')).toEqual([course('c1', { downloadedAt: 42 })]);
    expect(await rawRead(factory, 'lessons')).toHaveLength(2);
    expect(await rawRead(factory, 'answers')).toHaveLength(1);
    expect(published).toHaveLength(1);
    expect([...published[0]!.keys()].sort()).toEqual(['answers', 'courses', 'lessons', 'questions']);
  });

  describe('keeps nothing and publishes nothing when the body fails', () => {
    const failures: Array<[string, Parameters<LocalStore['transaction']>[1]]> = [
      [
        'an error thrown after writing a course and lessons',
        async (tables) => {
          await tables.courses.put(course('c1', { title: 'new title' }));
          await tables.lessons.bulkPut([lesson('l1', 'c1', 5), lesson('l3', 'c1', 3)]);
          throw new Error('bundle incomplete');
        },
      ],
      [
        'an error thrown after a timer',
        async (tables) => {
          await tables.courses.put(course('c1', { title: 'new title' }));
          await delay(10);
          throw new Error('bundle incomplete');
        },
      ],
      [
        'an answer without id (a store operation failing unhandled)',
        async (tables) => {
          await tables.courses.put(course('c1', { title: 'new title' }));
          await tables.lessons.bulkPut([lesson('l3', 'c1', 3)]);
          await tables.answers.bulkPut([answer('a9', 'q1'), { text: 'no id' } as never]);
        },
      ],
      [
        'a failed write the body catches',
        async (tables) => {
          await tables.courses.put(course('c1', { title: 'new title' }));
          await tables.answers.bulkPut([{ text: 'no id' } as never]).catch(() => undefined);
          await tables.lessons.bulkPut([lesson('l3', 'c1', 3)]);
        },
      ],
      [
        'a failed write the body never awaits',
        async (tables) => {
          await tables.courses.put(course('c1', { title: 'new title' }));
          tables.answers.bulkPut([{ text: 'no id' } as never]).catch(() => undefined);
          await tables.lessons.bulkPut([lesson('l3', 'c1', 3)]);
        },
      ],
      [
        'a write to a table outside the list',
        async (tables) => {
          await tables.courses.put(course('c1', { title: 'new title' }));
          await (tables as unknown as { progress: LocalStore['progress'] }).progress.put(progressRow('c1', 'l1'));
        },
      ],
    ];
    test.each(failures)('%s', async (_name, body) => {
      const { store } = freshStore();
      await store.courses.put(course('c1', { title: 'old title', downloadedAt: 1 }));
      await store.lessons.bulkPut([lesson('l1', 'c1', 1), lesson('l2', 'c1', 2)]);
      await store.questions.bulkPut([{ id: 'q1', courseId: 'c1', text: 'Why?' }]);
      await store.answers.bulkPut([answer('a1', 'q1')]);
      const before = await snapshot(store);
      const published: ChangeSet[] = [];
      store.changes.subscribe((changes) => published.push(changes));

      await expect(store.transaction(bundleTables, body)).rejects.toBeInstanceOf(Error);

      expect(await snapshot(store)).toEqual(before);
      expect(await store.progress.toArray()).toEqual([]);
      expect(published).toEqual([]);
    });
  });

  test('the transaction fails with the body error', async () => {
    const { store } = freshStore();
    const reason = new Error('bundle incomplete');
    await expect(
      store.transaction(['courses'], async () => {
        throw reason;
      }),
    ).rejects.toBe(reason);
  });

  test('a read the body catches does not end the transaction', async () => {
    const { store } = freshStore();
    await store.transaction(['courses'], async (tables) => {
      await tables.courses.put(course('c1'));
      await tables.courses.get(null as unknown as string).catch(() => undefined);
      await tables.courses.put(course('c2'));
    });
    expect((await store.courses.toArray()).map((row) => row.id)).toEqual(['c1', 'c2']);
  });

  test('a read of a table outside the list fails', async () => {
    const { store } = freshStore();
    const outcome = await store.transaction(['courses'], async (tables) => {
      const reader = tables as unknown as { media: LocalStore['media'] };
      return reader.media.get('https://x/a.pdf').then(
        () => 'read',
        (error: Error) => error.message,
      );
    });
    expect(outcome).toBe('The table "media" is not part of this transaction');
  });

  test('overlapping transactions run in the order they were started; a read started meanwhile sees all or nothing', async () => {
    const { store } = freshStore();
    const order: string[] = [];
    const first = store.transaction(['courses', 'lessons'], async (tables) => {
      order.push('first begins');
      await tables.courses.put(course('c1', { title: 'from first' }));
      await delay(20);
      await tables.lessons.put(lesson('l1', 'c1', 1, { title: 'from first' }));
      order.push('first ends');
    });
    const second = store.transaction(['courses'], async (tables) => {
      order.push('second begins');
      const seen = await tables.courses.get('c1');
      order.push(`second saw ${seen?.title}`);
      await tables.courses.put(course('c1', { title: 'from second' }));
    });
    await delay(5);
    const midwayLesson = store.lessons.get('l1');
    await Promise.all([first, second]);
    expect((await midwayLesson)?.title).toBe('from first');
    expect(order).toEqual(['first begins', 'second begins', 'first ends', 'second saw from first']);
    expect((await store.courses.get('c1'))?.title).toBe('from second');
  });

  test('a transaction over an unknown table fails', async () => {
    const { store } = freshStore();
    await expect(store.transaction(['grades' as 'courses'], async () => 1)).rejects.toThrow('Unknown table "grades"');
  });
});

describe('a filtered selection', () => {
  test('reads through the index and keeps only what passes; modify rewrites only those', async () => {
    const { store } = freshStore();
    for (const [owner, synced] of [['a', 0], ['b', 0], ['a', 0], ['a', 1], ['a', 0]] as const) await store.progress.put(progressRow('c1', 'l', { owner, synced }));
    const unsentOfA = () => store.progress.where('owner+synced').equals(['a', 0]);
    expect((await unsentOfA().toArray()).map((row) => row.id)).toEqual([1, 3, 5]);
    expect((await unsentOfA().filter((row) => row.id !== 3).filter((row) => row.id > 1).toArray()).map((row) => row.id)).toEqual([5]);
    expect(await unsentOfA().filter((row) => row.id !== 3).modify({ synced: 1 })).toBe(2);
    expect((await store.progress.toArray()).map((row) => [row.id, row.synced])).toEqual([[1, 1], [2, 0], [3, 0], [4, 1], [5, 1]]);
  });
});
