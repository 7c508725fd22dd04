// A database written by version 1 of the store, opened by the current one: every row is still
// there with every member it had; progress records and assessment results gain only their
// owner, the unclaimed one; and the first account that signs in afterwards takes them all.
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, test, vi } from 'vitest';
import { loadFirstLessons, loadLessons } from '../courses/course-detail-queries';
import { LocalStore } from './local-store';
import { UNCLAIMED_OWNER, tableNames, tableShape } from './schema';
import { Table } from './table';
import { claimUnclaimedRows } from './unclaimed-rows';
import { downloadRow, rawRead } from '../../../tests/unit-support/store-fixtures';

// The tables as version 1 declared them: primary key ("++" when assigned), then the indexes.
const VERSION_1_TABLES: Record<string, string> = {
  courses: 'id, grade, subject',
  lessons: 'id, courseId, order',
  questions: 'id, courseId, lessonId, assessmentId',
  answers: 'id, questionId',
  progress: '++id, courseId, lessonId, synced',
  assessments: '++id, courseId, assessmentId, synced',
  media: 'url, cachedAt',
};

// Rows in every table, as version 1 stored them (members nobody reads included).
const VERSION_1_ROWS: Record<string, object[]> = {
  courses: [
    { id: '12', title: 'Cells', grade: '7', subject: 'Science', downloadedAt: 1_700_000_000_000, extra: { kept: true } },
    { id: '3', title: 'Rivers', grade: 5, subject: 'History' },
  ],
  lessons: [{ id: '1201', courseId: '12', order: 1, title: 'The cell', content: '<p>x</p>', mediaUrls: ['https://h/a.pdf'], downloadedAt: 1_700_000_000_000 }],
  questions: [{ id: '12-q1', courseId: '12', lessonId: null, assessmentId: 7, text: 'What?', mediaUrl: 'https://h/q.png' }],
  answers: [{ id: '12-a1', questionId: '12-q1', text: 'This', isCorrect: true }],
  progress: [
    { id: 1, courseId: '12', lessonId: '1201', subject: '', topic: 'The cell', completionPercent: 100, score: 100, completedAt: 10, synced: 1 },
    { id: 2, courseId: '12', lessonId: 'assessment', subject: '', topic: 'Assessment', completionPercent: 100, score: 50, completedAt: 20, synced: 0 },
  ],
  assessments: [
    { id: 1, courseId: '12', assessmentId: '12-20', answers: [{ questionId: '12-q1', answerId: '', correct: false }], score: 50, completedAt: 20, synced: 0 },
  ],
  media: [{ url: 'https://h/a.pdf', blob: new Uint8Array([37, 80, 68, 70]), cachedAt: 30, mimeType: 'application/pdf' }],
};

function writeVersion1(factory: IDBFactory): Promise<void> {
  return new Promise((resolve, reject) => {
    const open = factory.open('LearningAppDB', 1);
    open.onupgradeneeded = () => {
      for (const [name, declaration] of Object.entries(VERSION_1_TABLES)) {
        const [key, ...indexes] = declaration.split(', ') as [string, ...string[]];
        const store = open.result.createObjectStore(name, { keyPath: key.replace('++', ''), autoIncrement: key.startsWith('++') });
        for (const index of indexes) store.createIndex(index, index);
      }
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const database = open.result;
      const transaction = database.transaction(Object.keys(VERSION_1_ROWS), 'readwrite');
      for (const [name, rows] of Object.entries(VERSION_1_ROWS)) for (const row of rows) transaction.objectStore(name).put(row);
      transaction.oncomplete = () => {
        database.close();
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}

const unclaimed = (row: object) => ({ ...row, owner: UNCLAIMED_OWNER });

describe('upgrading a version 1 database', () => {
  test('keeps every row with every member; the owner is the only addition, and courses become unclaimed download rows', async () => {
    const factory = new IDBFactory();
    await writeVersion1(factory);
    const store = new LocalStore({ factory });
    await store.courses.toArray();

    for (const name of ['courses', 'lessons', 'questions', 'answers', 'media']) {
      expect(await rawRead(factory, name), name).toEqual(VERSION_1_ROWS[name]);
    }
    expect(await rawRead(factory, 'progress')).toEqual(VERSION_1_ROWS.progress!.map(unclaimed));
    expect(await rawRead(factory, 'assessments')).toEqual(VERSION_1_ROWS.assessments!.map(unclaimed));
    expect(await rawRead(factory, 'downloads')).toEqual([
      downloadRow('12', { owner: UNCLAIMED_OWNER, downloadedAt: 1_700_000_000_000, listed: 1 }),
      { key: [UNCLAIMED_OWNER, '3'], owner: UNCLAIMED_OWNER, courseId: '3', listed: 1 },
    ]);
    // Assigned keys go on from where version 1 left them.
    const { id: _first, ...copy } = VERSION_1_ROWS.progress![0] as { id: number };
    expect(await store.progress.put({ ...copy, owner: 'a' } as never)).toBe(3);
  });

  test('the first account to sign in takes every unclaimed row in one go; the next finds none', async () => {
    const factory = new IDBFactory();
    await writeVersion1(factory);
    const store = new LocalStore({ factory });
    // This account already downloaded course 12 after the upgrade, later than the old download.
    await store.downloads.put(downloadRow('12', { owner: 'first', downloadedAt: 1_800_000_000_000, listed: 1 }));

    await claimUnclaimedRows(store, 'first');
    await claimUnclaimedRows(store, 'second');

    const owned = (row: object) => ({ ...row, owner: 'first' });
    expect(await rawRead(factory, 'progress')).toEqual(VERSION_1_ROWS.progress!.map(owned));
    expect(await rawRead(factory, 'assessments')).toEqual(VERSION_1_ROWS.assessments!.map(owned));
    expect(await rawRead(factory, 'downloads')).toEqual([
      downloadRow('12', { owner: 'first', downloadedAt: 1_700_000_000_000, listed: 1 }),
      { key: ['first', '3'], owner: 'first', courseId: '3', listed: 1 },
    ]);
    expect(await store.progress.where('owner+synced').equals(['first', 0]).toArray()).toEqual([owned(VERSION_1_ROWS.progress![1]!)]);
    expect(await store.progress.where('owner').equals('second').toArray()).toEqual([]);
  });

  test('a claim that fails part-way keeps every row unclaimed', async () => {
    const factory = new IDBFactory();
    await writeVersion1(factory);
    const store = new LocalStore({ factory });
    await expect(claimUnclaimedRows(store, '')).rejects.toThrow('empty account');
    // The progress and assessment rows are already rewritten when the download rows fail.
    const failing = vi.spyOn(Table.prototype, 'delete').mockRejectedValue(new Error('storage full'));
    await expect(claimUnclaimedRows(store, 'first')).rejects.toThrow('storage full');
    failing.mockRestore();
    expect(await rawRead(factory, 'progress')).toEqual(VERSION_1_ROWS.progress!.map(unclaimed));
    expect(await rawRead(factory, 'assessments')).toEqual(VERSION_1_ROWS.assessments!.map(unclaimed));
    expect((await rawRead<{ owner: string }>(factory, 'downloads')).map((row) => row.owner)).toEqual([UNCLAIMED_OWNER, UNCLAIMED_OWNER]);
  });
});

// Rows written before server ids were made text: the number ids a content management system
// sent were stored as numbers, and nothing looking them up by text ever found them.
describe('upgrading a database with number ids', () => {
  // Opens the database at the given version with the current tables, and stores the rows.
  function writeRows(factory: IDBFactory, version: number, rows: Record<string, object[]>): Promise<void> {
    return new Promise((resolve, reject) => {
      const open = factory.open('LearningAppDB', version);
      open.onupgradeneeded = () => {
        for (const name of tableNames) {
          const shape = tableShape(name);
          const store = open.result.createObjectStore(name, { keyPath: shape.primaryKey, autoIncrement: shape.assignedKey });
          for (const index of shape.indexes) store.createIndex(index.name, index.keyPath as string | string[]);
        }
      };
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const database = open.result;
        const transaction = database.transaction(Object.keys(rows), 'readwrite');
        for (const [name, list] of Object.entries(rows)) for (const row of list) transaction.objectStore(name).put(row);
        transaction.oncomplete = () => {
          database.close();
          resolve();
        };
        transaction.onerror = () => reject(transaction.error);
      };
    });
  }

  const progress = { id: 1, owner: 'first', courseId: '12', lessonId: 'assessment', subject: '', topic: 'Assessment', completionPercent: 100, score: 50, completedAt: 20, synced: 0 };
  const result = { id: 1, owner: 'first', courseId: '12', assessmentId: '12-20', answers: [{ questionId: 5, answerId: 9, correct: true }], score: 100, completedAt: 20, synced: 1 };

  test('version 2: ids and the references they are looked up by become text; every row stays, a text twin wins, records the student made are untouched', async () => {
    const factory = new IDBFactory();
    await writeRows(factory, 2, {
      courses: [
        { id: 12, title: 'Cells', grade: 7, extra: { kept: true } },
        // Stored twice: as a number by a download, as text by the course list.
        { id: 3, title: 'Rivers as a number' },
        { id: '3', title: 'Rivers' },
      ],
      lessons: [
        { id: 1201, courseId: 12, order: 1, title: 'The cell', mediaUrls: [], downloadedAt: 5 },
        { id: 'l-text', courseId: 12, order: 2, title: 'Text id, number course', mediaUrls: [], downloadedAt: 5 },
      ],
      questions: [{ id: 5, courseId: 12, lessonId: 1201, assessmentId: 7, text: 'What?' }],
      answers: [{ id: 9, questionId: 5, text: 'This', isCorrect: true }],
      progress: [progress],
      assessments: [result],
      downloads: [
        { key: ['first', 12], owner: 'first', courseId: 12, listed: 0, downloadedAt: 100 },
        { key: ['first', 3], owner: 'first', courseId: 3, listed: 0, downloadedAt: 50 },
        { key: ['first', '3'], owner: 'first', courseId: '3', listed: 1, downloadedAt: 80 },
      ],
    });
    const store = new LocalStore({ factory });

    expect(await store.courses.get('12')).toEqual({ id: '12', title: 'Cells', grade: 7, extra: { kept: true } });
    expect(await rawRead(factory, 'courses')).toEqual([
      { id: '12', title: 'Cells', grade: 7, extra: { kept: true } },
      { id: '3', title: 'Rivers' },
    ]);
    expect(await store.lessons.where('courseId').equals('12').sortBy('order')).toEqual([
      { id: '1201', courseId: '12', order: 1, title: 'The cell', mediaUrls: [], downloadedAt: 5 },
      { id: 'l-text', courseId: '12', order: 2, title: 'Text id, number course', mediaUrls: [], downloadedAt: 5 },
    ]);
    // lessonId and assessmentId are never looked up: as stored.
    expect(await store.questions.where('courseId').equals('12').toArray()).toEqual([{ id: '5', courseId: '12', lessonId: 1201, assessmentId: 7, text: 'What?' }]);
    expect(await store.answers.where('questionId').equals('5').toArray()).toEqual([{ id: '9', questionId: '5', text: 'This', isCorrect: true }]);
    expect(await rawRead(factory, 'progress')).toEqual([progress]);
    expect(await rawRead(factory, 'assessments')).toEqual([result]);
    expect(await rawRead(factory, 'downloads')).toEqual([
      { key: ['first', '12'], owner: 'first', courseId: '12', listed: 0, downloadedAt: 100 },
      { key: ['first', '3'], owner: 'first', courseId: '3', listed: 1, downloadedAt: 50 },
    ]);
  });

  test('version 1: a number course id becomes text before its rows are handed over as unclaimed', async () => {
    const factory = new IDBFactory();
    await new Promise<void>((resolve, reject) => {
      const open = factory.open('LearningAppDB', 1);
      open.onupgradeneeded = () => {
        for (const [name, declaration] of Object.entries(VERSION_1_TABLES)) {
          const [key, ...indexes] = declaration.split(', ') as [string, ...string[]];
          const table = open.result.createObjectStore(name, { keyPath: key.replace('++', ''), autoIncrement: key.startsWith('++') });
          for (const index of indexes) table.createIndex(index, index);
        }
        open.transaction!.objectStore('courses').put({ id: 12, title: 'Cells', downloadedAt: 7 });
        open.transaction!.objectStore('lessons').put({ id: 1201, courseId: 12, order: 1, title: 'The cell', mediaUrls: [], downloadedAt: 7 });
      };
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        open.result.close();
        resolve();
      };
    });
    const store = new LocalStore({ factory });
    expect(await store.courses.toArray()).toEqual([{ id: '12', title: 'Cells', downloadedAt: 7 }]);
    expect((await store.lessons.where('courseId').equals('12').toArray()).map((row) => row.id)).toEqual(['1201']);
    expect(await rawRead(factory, 'downloads')).toEqual([downloadRow('12', { owner: UNCLAIMED_OWNER, downloadedAt: 7, listed: 1 })]);
  });
});

// Version 4 added a table: a version 3 database keeps every row of every table it had.
describe('upgrading a version 3 database', () => {
  const VERSION_3_ROWS: Record<string, object[]> = {
    courses: [{ id: '12', title: 'Cells', grade: 7, extra: { kept: true } }],
    lessons: [{ id: '1201', courseId: '12', order: 1, title: 'The cell', mediaUrls: ['https://h/a.pdf'], downloadedAt: 5 }],
    questions: [{ id: '5', courseId: '12', lessonId: 1201, assessmentId: null, text: 'What?' }],
    answers: [{ id: '9', questionId: '5', text: 'This', isCorrect: true }],
    progress: [{ id: 1, owner: 'first', courseId: '12', lessonId: '1201', subject: '', topic: 'The cell', completionPercent: 100, score: 100, completedAt: 10, synced: 0 }],
    assessments: [{ id: 1, owner: 'first', courseId: '12', assessmentId: '12-20', answers: [{ questionId: '5', answerId: '9', correct: true }], score: 100, completedAt: 20, synced: 1 }],
    media: [{ url: 'https://h/a.pdf', blob: new Uint8Array([37, 80, 68, 70]), cachedAt: 30, mimeType: 'application/pdf' }],
    downloads: [{ key: ['first', '12'], owner: 'first', courseId: '12', listed: 1, downloadedAt: 100 }],
  };

  test('keeps every row with every member, and the new table of last opened lessons starts empty and works', async () => {
    const factory = new IDBFactory();
    await new Promise<void>((resolve, reject) => {
      const open = factory.open('LearningAppDB', 3);
      open.onupgradeneeded = () => {
        for (const name of Object.keys(VERSION_3_ROWS)) {
          const shape = tableShape(name as (typeof tableNames)[number]);
          const table = open.result.createObjectStore(name, { keyPath: shape.primaryKey, autoIncrement: shape.assignedKey });
          for (const index of shape.indexes) table.createIndex(index.name, index.keyPath as string | string[]);
          for (const row of VERSION_3_ROWS[name]!) table.put(row);
        }
      };
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        open.result.close();
        resolve();
      };
    });
    const store = new LocalStore({ factory });
    expect(await store.lastOpened.toArray()).toEqual([]);
    for (const name of Object.keys(VERSION_3_ROWS)) expect(await rawRead(factory, name), name).toEqual(VERSION_3_ROWS[name]);
    await store.lastOpened.put({ key: ['first', '12'], owner: 'first', courseId: '12', lessonId: '1201', openedAt: 40 });
    expect(await store.lastOpened.where('owner').equals('first').toArray()).toEqual([{ key: ['first', '12'], owner: 'first', courseId: '12', lessonId: '1201', openedAt: 40 }]);
    // Assigned keys go on from where version 3 left them.
    const { id: _first, ...copy } = VERSION_3_ROWS.progress![0] as { id: number };
    expect(await store.progress.put(copy as never)).toBe(2);
  });
});

// Version 5 added the index of each course's lessons in order: a version 4 database keeps
// every row, and the index covers the lessons it already had.
describe('upgrading a version 4 database', () => {
  const VERSION_4_ROWS: Record<string, object[]> = {
    courses: [{ id: '12', title: 'Cells', grade: 7 }],
    lessons: [
      { id: '1201', courseId: '12', order: 2, title: 'Second', mediaUrls: [], downloadedAt: 5 },
      { id: '1202', courseId: '12', order: 2, title: 'Second too', mediaUrls: [], downloadedAt: 5 },
      { id: '1203', courseId: '12', order: 1, title: 'First', mediaUrls: [], downloadedAt: 5 },
      { id: '1301', courseId: '13', order: 0, title: 'Elsewhere', mediaUrls: [], downloadedAt: 5 },
    ],
    questions: [{ id: '5', courseId: '12', lessonId: '1201', assessmentId: null, text: 'What?' }],
    answers: [{ id: '9', questionId: '5', text: 'This', isCorrect: true }],
    progress: [{ id: 1, owner: 'first', courseId: '12', lessonId: '1201', subject: '', topic: 'The cell', completionPercent: 100, score: 100, completedAt: 10, synced: 0 }],
    assessments: [{ id: 1, owner: 'first', courseId: '12', assessmentId: '12-20', answers: [], score: 100, completedAt: 20, synced: 1 }],
    media: [{ url: 'https://h/a.pdf', blob: new Uint8Array([37]), cachedAt: 30, mimeType: 'application/pdf' }],
    downloads: [{ key: ['first', '12'], owner: 'first', courseId: '12', listed: 1, downloadedAt: 100 }],
    lastOpened: [{ key: ['first', '12'], owner: 'first', courseId: '12', lessonId: '1201', openedAt: 40 }],
  };

  test('keeps every row with every member, and the first lessons are read in order through the new index', async () => {
    const factory = new IDBFactory();
    await new Promise<void>((resolve, reject) => {
      const open = factory.open('LearningAppDB', 4);
      open.onupgradeneeded = () => {
        for (const name of Object.keys(VERSION_4_ROWS)) {
          const shape = tableShape(name as (typeof tableNames)[number]);
          const table = open.result.createObjectStore(name, { keyPath: shape.primaryKey, autoIncrement: shape.assignedKey });
          for (const index of shape.indexes) if (index.name !== 'courseId+order') table.createIndex(index.name, index.keyPath as string | string[]);
          for (const row of VERSION_4_ROWS[name]!) table.put(row);
        }
      };
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        expect([...open.result.transaction('lessons').objectStore('lessons').indexNames]).not.toContain('courseId+order');
        open.result.close();
        resolve();
      };
    });
    const store = new LocalStore({ factory });
    expect((await loadFirstLessons(store, '12', 2))?.map((lesson) => lesson.id)).toEqual(['1203', '1201']);
    expect((await loadFirstLessons(store, '12'))?.map((lesson) => lesson.id)).toEqual((await loadLessons(store, '12')).map((lesson) => lesson.id));
    for (const name of Object.keys(VERSION_4_ROWS)) expect(await rawRead(factory, name), name).toEqual(VERSION_4_ROWS[name]);
  });
});

// Version 6 added the table of media pieces still arriving: a version 5 database keeps every
// row, and the new table starts empty and works.
describe('upgrading a version 5 database', () => {
  const VERSION_5_ROWS: Record<string, object[]> = {
    courses: [{ id: '12', title: 'Cells', grade: 7 }],
    lessons: [{ id: '1201', courseId: '12', order: 1, title: 'The cell', mediaUrls: ['https://h/a.webm'], downloadedAt: 5 }],
    questions: [{ id: '5', courseId: '12', lessonId: '1201', assessmentId: null, text: 'What?' }],
    answers: [{ id: '9', questionId: '5', text: 'This', isCorrect: true }],
    progress: [{ id: 1, owner: 'first', courseId: '12', lessonId: '1201', subject: '', topic: 'The cell', completionPercent: 100, score: 100, completedAt: 10, synced: 0 }],
    assessments: [{ id: 1, owner: 'first', courseId: '12', assessmentId: '12-20', answers: [], score: 100, completedAt: 20, synced: 1 }],
    media: [{ url: 'https://h/a.webm', blob: new Uint8Array([26, 69]), cachedAt: 30, mimeType: 'video/webm' }],
    downloads: [{ key: ['first', '12'], owner: 'first', courseId: '12', listed: 1, downloadedAt: 100 }],
    lastOpened: [{ key: ['first', '12'], owner: 'first', courseId: '12', lessonId: '1201', openedAt: 40 }],
  };

  test('keeps every row with every member, and the new table of media pieces starts empty and works', async () => {
    const factory = new IDBFactory();
    await new Promise<void>((resolve, reject) => {
      const open = factory.open('LearningAppDB', 5);
      open.onupgradeneeded = () => {
        for (const name of Object.keys(VERSION_5_ROWS)) {
          const shape = tableShape(name as (typeof tableNames)[number]);
          const table = open.result.createObjectStore(name, { keyPath: shape.primaryKey, autoIncrement: shape.assignedKey });
          for (const index of shape.indexes) table.createIndex(index.name, index.keyPath as string | string[]);
          for (const row of VERSION_5_ROWS[name]!) table.put(row);
        }
      };
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        expect([...open.result.objectStoreNames]).not.toContain('mediaPieces');
        open.result.close();
        resolve();
      };
    });
    const store = new LocalStore({ factory });
    expect(await store.mediaPieces.toArray()).toEqual([]);
    for (const name of Object.keys(VERSION_5_ROWS)) expect(await rawRead(factory, name), name).toEqual(VERSION_5_ROWS[name]);
    await store.mediaPieces.put({ key: ['https://h/b.webm', 0], url: 'https://h/b.webm', blob: new Blob(['x']) });
    expect(await store.mediaPieces.primaryKeysBetween('key', ['https://h/b.webm', 0], ['https://h/b.webm', 9])).toEqual([['https://h/b.webm', 0]]);
  });
});
