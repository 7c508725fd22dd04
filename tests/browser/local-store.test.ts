import { expect, test, type Page } from '@playwright/test';
import { openBlankPortalPage } from './support/session';
import { installStoreHarness, type StoreHarnessWindow } from './support/store-harness';
import { SCHEMA_VERSION } from '../../portal/data/store/schema';

// The store code in Chromium, against the browser's own indexed database: its transactions
// must hold there, where the platform commits a transaction by itself as soon as no request
// is left, which the in-memory fake used by the unit tests does not model faithfully.

async function openHarness(page: Page): Promise<void> {
  await openBlankPortalPage(page);
  await installStoreHarness(page);
}

// A fresh page load, so that everything read afterwards comes from the database, not memory.
async function reopen(page: Page): Promise<void> {
  await page.reload();
  await installStoreHarness(page);
}

function readAll(page: Page) {
  return page.evaluate(async () => {
    const store = new (window as unknown as StoreHarnessWindow).storeModules.LocalStore();
    return {
      courses: await store.courses.toArray(),
      lessons: (await store.lessons.toArray()).map((lesson) => lesson.id),
      questions: (await store.questions.toArray()).map((question) => question.id),
      answers: (await store.answers.toArray()).map((answer) => answer.id),
    };
  });
}

test('a transaction whose body awaits several operations and timers commits them together', async ({ page }) => {
  await openHarness(page);
  const seenInside = await page.evaluate(async () => {
    const store = new (window as unknown as StoreHarnessWindow).storeModules.LocalStore();
    const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
    return store.transaction(['courses', 'lessons', 'questions', 'answers'], async (tables) => {
      const before = await tables.courses.get('c1');
      await tables.courses.put({ id: 'c1', title: 'Algebra', downloadedAt: before?.downloadedAt ?? 1_700_000_000_000 });
      await pause(50);
      // After a timer the platform counts the transaction as inactive; reads and writes still go in.
      const again = await tables.courses.get('c1');
      if (again?.title !== 'Algebra') throw new Error('the body did not see its own write');
      await tables.lessons.bulkPut(
        Array.from({ length: 120 }, (_, i) => ({ id: `l${i}`, courseId: 'c1', order: i, title: `Lesson ${i}`, mediaUrls: [], downloadedAt: 1 })),
      );
      await pause(20);
      await tables.questions.bulkPut([{ id: 'q1', courseId: 'c1', text: 'Why?' }]);
      await tables.answers.bulkPut([
        { id: 'a1', questionId: 'q1', text: 'Because', isCorrect: true },
        { id: 'a2', questionId: 'q1', text: 'No', isCorrect: false },
      ]);
      // The body sees its own writes before they are committed.
      return (await tables.lessons.where('courseId').equals('c1').toArray()).length;
    });
  });
  expect(seenInside).toBe(120);

  await reopen(page);
  const stored = await readAll(page);
  expect(stored.courses).toEqual([{ id: 'c1', title: 'Algebra', downloadedAt: 1_700_000_000_000 }]);
  expect(stored.lessons).toHaveLength(120);
  expect(stored.questions).toEqual(['q1']);
  expect(stored.answers).toEqual(['a1', 'a2']);
});

test('a transaction that fails after writing keeps nothing, whatever made it fail', async ({ page }) => {
  await openHarness(page);
  await page.evaluate(async () => {
    const store = new (window as unknown as StoreHarnessWindow).storeModules.LocalStore();
    await store.courses.put({ id: 'c1', title: 'Before', downloadedAt: 5 });
    await store.lessons.bulkPut([{ id: 'l1', courseId: 'c1', order: 1, title: 'Kept', mediaUrls: [], downloadedAt: 5 }]);
  });
  const failures = await page.evaluate(async () => {
    const store = new (window as unknown as StoreHarnessWindow).storeModules.LocalStore();
    const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
    const tables = ['courses', 'lessons', 'questions', 'answers'] as const;
    const newCourse = { id: 'c1', title: 'After' };
    const newLessons = [
      { id: 'l1', courseId: 'c1', order: 9, title: 'Replaced', mediaUrls: [], downloadedAt: 6 },
      { id: 'l2', courseId: 'c1', order: 2, title: 'Added', mediaUrls: [], downloadedAt: 6 },
    ];
    const bodies: Array<[string, Parameters<typeof store.transaction<(typeof tables)[number], void>>[1]]> = [
      [
        'throw after a timer',
        async (t) => {
          await t.courses.put(newCourse);
          await t.lessons.bulkPut(newLessons);
          await pause(50);
          throw new Error('bundle incomplete');
        },
      ],
      [
        'throw right after the last write',
        async (t) => {
          await t.courses.put(newCourse);
          await t.lessons.bulkPut(newLessons);
          throw new Error('bundle incomplete');
        },
      ],
      [
        'an answer without id',
        async (t) => {
          await t.courses.put(newCourse);
          await t.lessons.bulkPut(newLessons);
          await t.answers.bulkPut([{ text: 'no id' } as never]);
        },
      ],
      [
        // The platform itself refuses the record: a function cannot be stored.
        'a record the platform cannot store',
        async (t) => {
          await t.courses.put(newCourse);
          await t.lessons.bulkPut([...newLessons, { ...newLessons[1]!, id: 'l3', extra: () => 1 } as never]);
        },
      ],
    ];
    const outcomes: string[] = [];
    for (const [name, body] of bodies) {
      outcomes.push(
        await store.transaction(tables, body).then(
          () => `${name}: committed`,
          (error: Error) => `${name}: failed (${error.name})`,
        ),
      );
    }
    return outcomes;
  });
  expect(failures).toEqual([
    'throw after a timer: failed (Error)',
    'throw right after the last write: failed (Error)',
    'an answer without id: failed (StoreError)',
    'a record the platform cannot store: failed (DataCloneError)',
  ]);

  await reopen(page);
  const stored = await readAll(page);
  expect(stored.courses).toEqual([{ id: 'c1', title: 'Before', downloadedAt: 5 }]);
  expect(stored.lessons).toEqual(['l1']);
  expect(stored.answers).toEqual([]);
});

test('keys, index order and assigned ids behave the same in the browser', async ({ page }) => {
  await openHarness(page);
  const result = await page.evaluate(async () => {
    const store = new (window as unknown as StoreHarnessWindow).storeModules.LocalStore();
    const row = (courseId: string, lessonId: string, synced: unknown) =>
      ({ courseId, lessonId, subject: '', topic: lessonId, completionPercent: 100, score: 100, completedAt: 1, synced }) as never;
    const first = await store.progress.put(row('c1', 'l1', 0));
    const second = await store.progress.put(row('c1', 'l2', true));
    await store.lessons.bulkPut([
      { id: '10', courseId: 'c1', order: 2, title: 'a', mediaUrls: [], downloadedAt: 1 },
      { id: '2', courseId: 'c1', order: 1, title: 'b', mediaUrls: [], downloadedAt: 1 },
      { id: '9', courseId: 'c1', order: 2, title: 'c', mediaUrls: [], downloadedAt: 1 },
    ]);
    return {
      ids: [first, second],
      textFive: await store.progress.get('1' as never),
      unsynced: (await store.progress.where('synced').equals(0).toArray()).map((r) => r.id),
      byCourse: (await store.lessons.where('courseId').equals('c1').toArray()).map((l) => l.id),
      byOrder: (await store.lessons.where('courseId').equals('c1').sortBy('order')).map((l) => l.id),
    };
  });
  expect(result).toEqual({ ids: [1, 2], textFive: undefined, unsynced: [1], byCourse: ['10', '2', '9'], byOrder: ['2', '10', '9'] });
});

test('a live query follows recordProgress and a sync mark, and ignores another course', async ({ page }) => {
  await openHarness(page);
  const deliveries = await page.evaluate(async () => {
    const { LocalStore, startLiveQuery, recordProgress } = (window as unknown as StoreHarnessWindow).storeModules;
    const store = new LocalStore();
    const seen: string[] = [];
    let runs = 0;
    // Resolves once `count` results have been delivered.
    const waiting: Array<() => void> = [];
    const delivered = (count: number) =>
      new Promise<void>((resolve) => {
        const check = () => (seen.length >= count ? resolve() : waiting.push(check));
        check();
      });
    const live = startLiveQuery(
      store,
      (reader) => {
        runs += 1;
        return reader.progress.where('courseId').equals('c1').toArray();
      },
      {
        next: (rows) => {
          seen.push(rows.map((r) => `${r.id}/${r.synced}`).join(' ') || 'none');
          for (const check of waiting.splice(0)) check();
        },
        error: (error) => {
          seen.push(`error ${error.message}`);
          for (const check of waiting.splice(0)) check();
        },
      },
    );
    const entry = (courseId: string) => ({ courseId, lessonId: 'l1', subject: '', topic: 'T', completionPercent: 100, score: 100, completedAt: Date.now() });
    await delivered(1);
    await recordProgress(store, 'student-1', entry('c1'));
    await delivered(2);
    // A change is offered to the live query while it is published, before the write's
    // promise settles: a rerun for course c2 would already be counted here.
    await recordProgress(store, 'student-1', entry('c2'));
    const runsBeforeSync = runs;
    await store.progress.where('synced').equals(0).modify({ synced: 1 });
    await delivered(3);
    live.stop();
    return { seen, runsBeforeSync, runs };
  });
  expect(deliveries).toEqual({ seen: ['none', '1/0', '1/1'], runsBeforeSync: 2, runs: 3 });
});

// A database as version 1 of the store left it, with rows in every table, opened by the
// current store in Chromium: every row keeps every member it had; progress records and
// assessment results gain only their owner, unclaimed until the first sign-in takes them.
test('upgrading a version 1 database keeps every row; the owner is the only addition', async ({ page }) => {
  await openHarness(page);
  const found = await page.evaluate(async () => {
    const tables: Record<string, string> = {
      courses: 'id, grade, subject',
      lessons: 'id, courseId, order',
      questions: 'id, courseId, lessonId, assessmentId',
      answers: 'id, questionId',
      progress: '++id, courseId, lessonId, synced',
      assessments: '++id, courseId, assessmentId, synced',
      media: 'url, cachedAt',
    };
    const rows: Record<string, Record<string, unknown>[]> = {
      courses: [
        { id: '12', title: 'Cells', grade: '7', subject: 'Science', downloadedAt: 1_700_000_000_000, extra: { kept: [1, null] } },
        { id: '3', title: 'Rivers', grade: 5, subject: 'History' },
      ],
      lessons: [{ id: '1201', courseId: '12', order: 1, title: 'The cell', mediaUrls: ['https://h/a.pdf'], downloadedAt: 1_700_000_000_000 }],
      questions: [{ id: '12-q1', courseId: '12', lessonId: null, assessmentId: 7, text: 'What?' }],
      answers: [{ id: '12-a1', questionId: '12-q1', text: 'This', isCorrect: true }],
      progress: [
        { id: 1, courseId: '12', lessonId: '1201', subject: '', topic: 'The cell', completionPercent: 100, score: 100, completedAt: 10, synced: 1 },
        { id: 2, courseId: '12', lessonId: 'assessment', subject: '', topic: 'Assessment', completionPercent: 100, score: 50, completedAt: 20, synced: 0 },
      ],
      assessments: [{ id: 1, courseId: '12', assessmentId: '12-20', answers: [{ questionId: '12-q1', answerId: '', correct: false }], score: 50, completedAt: 20, synced: 0 }],
      media: [{ url: 'https://h/a.pdf', blob: new Blob([new Uint8Array([37, 80, 68, 70])], { type: 'application/pdf' }), cachedAt: 30, mimeType: 'application/pdf' }],
    };
    const request = <T>(r: IDBRequest<T>) => new Promise<T>((resolve, reject) => ((r.onsuccess = () => resolve(r.result)), (r.onerror = () => reject(r.error))));
    await new Promise<void>((resolve, reject) => {
      const open = indexedDB.open('LearningAppDB', 1);
      open.onupgradeneeded = () => {
        for (const [name, declaration] of Object.entries(tables)) {
          const [key, ...indexes] = declaration.split(', ') as [string, ...string[]];
          const store = open.result.createObjectStore(name, { keyPath: key.replace('++', ''), autoIncrement: key.startsWith('++') });
          for (const index of indexes) store.createIndex(index, index);
        }
      };
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const transaction = open.result.transaction(Object.keys(rows), 'readwrite');
        for (const [name, list] of Object.entries(rows)) for (const row of list) transaction.objectStore(name).put(row);
        transaction.oncomplete = () => {
          open.result.close();
          resolve();
        };
      };
    });

    const store = new (window as unknown as StoreHarnessWindow).storeModules.LocalStore();
    await store.courses.toArray();
    const database = await request(indexedDB.open('LearningAppDB'));
    const read = async (name: string) => {
      const all = await request(database.transaction(name, 'readonly').objectStore(name).getAll());
      // Blobs are compared by their bytes and type.
      return Promise.all(
        all.map(async (row: Record<string, unknown>) =>
          row.blob instanceof Blob ? { ...row, blob: { type: row.blob.type, bytes: [...new Uint8Array(await row.blob.arrayBuffer())] } } : row,
        ),
      );
    };
    const before: Record<string, unknown[]> = {};
    const after: Record<string, unknown[]> = {};
    for (const [name, list] of Object.entries(rows)) {
      before[name] = await Promise.all(
        list.map(async (row: Record<string, unknown>) =>
          row.blob instanceof Blob ? { ...row, blob: { type: row.blob.type, bytes: [...new Uint8Array(await row.blob.arrayBuffer())] } } : row,
        ),
      );
      after[name] = await read(name);
    }
    const downloads = await read('downloads');
    const version = database.version;
    database.close();
    await (window as unknown as StoreHarnessWindow).storeModules.claimUnclaimedRows(store, '1');
    const claimed = (await store.progress.where('owner+synced').equals(['1', 0]).toArray()).map((row) => row.id);
    return { before, after, downloads, version, claimed };
  });
  // Straight to the current version, through every upgrade on the way.
  expect(found.version).toBe(SCHEMA_VERSION);
  for (const name of ['courses', 'lessons', 'questions', 'answers', 'media']) expect(found.after[name], name).toEqual(found.before[name]);
  for (const name of ['progress', 'assessments']) expect(found.after[name], name).toEqual(found.before[name]!.map((row) => ({ ...(row as object), owner: '' })));
  expect(found.downloads).toEqual([
    { key: ['', '12'], owner: '', courseId: '12', downloadedAt: 1_700_000_000_000, listed: 1 },
    { key: ['', '3'], owner: '', courseId: '3', listed: 1 },
  ]);
  expect(found.claimed).toEqual([2]);
});
