// Runs inside Chromium for scripts/bench-local-store.mjs: a workload either through the
// store's own code or through plain IndexedDB code doing the same work, on a fresh database
// with the same tables and indexes, and reports the time in milliseconds. The script loads
// this page on a new origin for every measurement, so no run inherits another's storage.
import { startLiveQuery } from '../../portal/data/store/live-query';
import { LocalStore } from '../../portal/data/store/local-store';
import { recordProgress } from '../../portal/data/progress/progress-tracker';
import { tableNames, tables, type Answer, type Course, type Lesson, type ProgressRecord, type Question } from '../../portal/data/store/schema';
import { requestDone, transactionDone } from './plain-indexeddb';

type Side = 'store' | 'raw';

let databaseCounter = 0;
function freshName(side: Side): string {
  databaseCounter += 1;
  return `bench-${side}-${Date.now()}-${databaseCounter}`;
}

// The same schema the store creates, written out by hand as plain code would.
function openRaw(name: string): Promise<IDBDatabase> {
  const request = indexedDB.open(name, 1);
  request.onupgradeneeded = () => {
    for (const table of tableNames) {
      const shape = tables[table];
      const store = request.result.createObjectStore(table, { keyPath: shape.primaryKey, autoIncrement: shape.assignedKey });
      for (const index of shape.indexes) store.createIndex(index, index, { unique: false });
    }
  };
  return requestDone(request);
}

function bundle() {
  const course: Course = { id: 'c1', title: 'Large course', description: 'Benchmark', grade: 9, subject: 'Physics' };
  const lessons: Lesson[] = Array.from({ length: 2_000 }, (_, i) => ({
    id: `l${i}`,
    courseId: 'c1',
    order: i,
    title: `Lesson ${i}`,
    content: `<p>Text of lesson ${i}, long enough to look like a paragraph of study material.</p>`,
    mediaUrls: [`https://cms.example/uploads/l${i}.mp4`],
    downloadedAt: 1_700_000_000_000,
  }));
  const questions: Question[] = Array.from({ length: 10_000 }, (_, i) => ({
    id: `q${i}`,
    courseId: 'c1',
    lessonId: `l${i % 2_000}`,
    assessmentId: 'a1',
    text: `Question ${i}: which of the following holds?`,
  }));
  const answers: Answer[] = Array.from({ length: 40_000 }, (_, i) => ({
    id: `a${i}`,
    questionId: `q${Math.floor(i / 4)}`,
    text: `Choice ${i % 4}`,
    isCorrect: i % 4 === 0,
  }));
  return { course, lessons, questions, answers };
}

function progressRows(count: number): Omit<ProgressRecord, 'id'>[] {
  return Array.from({ length: count }, (_, i) => ({
    courseId: `c${i % 20}`,
    lessonId: `l${i}`,
    subject: '',
    topic: `Lesson ${i}`,
    completionPercent: 100,
    score: i % 101,
    completedAt: 1_700_000_000_000 + i,
    synced: 0,
  }));
}

async function fillProgress(name: string, count: number): Promise<void> {
  const database = await openRaw(name);
  const transaction = database.transaction('progress', 'readwrite');
  const store = transaction.objectStore('progress');
  for (const row of progressRows(count)) store.add(row);
  await transactionDone(transaction);
  database.close();
}

// The store opens at its first operation; both sides open and read once before the timing.
function warmUp(database: IDBDatabase): Promise<unknown> {
  return requestDone(database.transaction('assessments', 'readonly').objectStore('assessments').getAll());
}

// Workload 1: one transaction storing a course with its lessons, questions and answers.
async function storeBundle(side: Side): Promise<number> {
  const name = freshName(side);
  const data = bundle();
  if (side === 'store') {
    const store = new LocalStore({ databaseName: name });
    await store.assessments.toArray(); // opened outside the timing, as the page would have done long before
    const start = performance.now();
    await store.transaction(['courses', 'lessons', 'questions', 'answers'], async (t) => {
      const stored = await t.courses.get(data.course.id);
      await t.courses.put({ ...data.course, downloadedAt: stored?.downloadedAt ?? Date.now() });
      await t.lessons.bulkPut(data.lessons);
      await t.questions.bulkPut(data.questions);
      await t.answers.bulkPut(data.answers);
    });
    const elapsed = performance.now() - start;
    return elapsed;
  }
  const database = await openRaw(name);
  await warmUp(database);
  const start = performance.now();
  // The same steps in the same order as the store's side: each table's records once the
  // previous step's last request is done.
  const transaction = database.transaction(['courses', 'lessons', 'questions', 'answers'], 'readwrite');
  const done = transactionDone(transaction);
  const putAll = (table: string, rows: readonly object[], then: () => void) => {
    const store = transaction.objectStore(table);
    let last: IDBRequest | undefined;
    for (const row of rows) last = store.put(row);
    if (last) last.onsuccess = then;
  };
  const courses = transaction.objectStore('courses');
  const read = courses.get(data.course.id);
  read.onsuccess = () => {
    const stored = read.result as Course | undefined;
    putAll('courses', [{ ...data.course, downloadedAt: stored?.downloadedAt ?? Date.now() }], () =>
      putAll('lessons', data.lessons, () => putAll('questions', data.questions, () => putAll('answers', data.answers, () => undefined))),
    );
  };
  await done;
  return performance.now() - start;
}

// Workload 2: a live list of 10,000 progress rows; time from the commit of a new row to the
// delivered list, the median of five commits in a row.
const LIVE_ROUNDS = 5;

function medianOf(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] as number;
}

async function liveProgress(side: Side): Promise<number> {
  const name = freshName(side);
  await fillProgress(name, 10_000);
  const entry = { courseId: 'c1', lessonId: 'new', subject: '', topic: 'New', completionPercent: 100, score: 100, completedAt: Date.now() };
  const times: number[] = [];
  if (side === 'store') {
    const store = new LocalStore({ databaseName: name });
    let committedAt = 0;
    // Subscribed before the live query, so it hears the commit first.
    store.changes.subscribe(() => (committedAt = performance.now()));
    let deliver: (rows: ProgressRecord[]) => void = () => undefined;
    const live = startLiveQuery(store, (reader) => reader.progress.toArray(), {
      next: (rows) => deliver(rows),
      error: (error) => {
        throw error;
      },
    });
    await new Promise<ProgressRecord[]>((resolve) => (deliver = resolve));
    for (let round = 1; round <= LIVE_ROUNDS; round += 1) {
      const delivered = new Promise<ProgressRecord[]>((resolve) => (deliver = resolve));
      await recordProgress(store, entry);
      const rows = await delivered;
      times.push(performance.now() - committedAt);
      if (rows.length !== 10_000 + round) throw new Error(`live list holds ${rows.length} rows`);
    }
    live.stop();
    return medianOf(times);
  }
  const database = await openRaw(name);
  const readAll = () => requestDone(database.transaction('progress', 'readonly').objectStore('progress').getAll() as IDBRequest<ProgressRecord[]>);
  await readAll();
  for (let round = 1; round <= LIVE_ROUNDS; round += 1) {
    const transaction = database.transaction('progress', 'readwrite');
    transaction.objectStore('progress').add({ ...entry, synced: 0 });
    await transactionDone(transaction);
    const committedAt = performance.now();
    const rows = await readAll();
    times.push(performance.now() - committedAt);
    if (rows.length !== 10_000 + round) throw new Error(`raw list holds ${rows.length} rows`);
  }
  return medianOf(times);
}

// Workload 3: set synced to 1 on 10,000 unsynced rows.
async function markSynced(side: Side): Promise<number> {
  const name = freshName(side);
  await fillProgress(name, 10_000);
  if (side === 'store') {
    const store = new LocalStore({ databaseName: name });
    await store.assessments.toArray();
    const start = performance.now();
    const count = await store.progress.where('synced').equals(0).modify({ synced: 1 });
    const elapsed = performance.now() - start;
    if (count !== 10_000) throw new Error(`modify selected ${count}`);
    return elapsed;
  }
  const database = await openRaw(name);
  await warmUp(database);
  const start = performance.now();
  const transaction = database.transaction('progress', 'readwrite');
  const done = transactionDone(transaction);
  const progress = transaction.objectStore('progress');
  const selected = progress.index('synced').getAll(0);
  selected.onsuccess = () => {
    for (const row of selected.result as ProgressRecord[]) {
      if (row.synced !== 1) progress.put({ ...row, synced: 1 });
    }
  };
  await done;
  const elapsed = performance.now() - start;
  return elapsed;
}

const workloads = { storeBundle, liveProgress, markSynced };
export type WorkloadName = keyof typeof workloads;

declare global {
  interface Window {
    runBenchmark(workload: WorkloadName, side: Side): Promise<number>;
  }
}

window.runBenchmark = (workload, side) => workloads[workload](side);
