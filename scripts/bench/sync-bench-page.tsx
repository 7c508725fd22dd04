// Runs inside Chromium for scripts/bench-sync.mjs. Each call measures one workload on a fresh
// database, either through the portal's own code or through plain code doing the same work,
// and returns milliseconds. The uploads go to the page's own origin, where the script answers
// them; both sides send the same bodies there.
import { render } from 'preact';
import { progressOverview } from '../../portal/data/progress/progress-overview';
import { ApiClient } from '../../portal/data/server/api-client';
import { uploadAssessmentResults, uploadProgress } from '../../portal/data/server/server-calls';
import { LocalStore } from '../../portal/data/store/local-store';
import { LocalStoreContext } from '../../portal/data/store/page-store';
import type { AssessmentResult, Course, CourseDownload, ProgressRecord } from '../../portal/data/store/schema';
import { AccountContext } from '../../portal/data/session/account-context';
import { syncAll } from '../../portal/data/sync/sync-all';
import { ProgressCourseCard } from '../../portal/views/progress/ProgressCourseCard';
import { ProgressView } from '../../portal/views/progress/ProgressView';
import { requestDone, transactionDone } from './plain-indexeddb';

// portal/plain: the portal against plain code. shared/alone: the portal with ten students'
// rows on the computer against the portal with the signed-in student's rows alone.
type Side = 'portal' | 'plain' | 'shared' | 'alone';

// The signed-in student of every workload.
const ACCOUNT = 'student-0';
const SESSION = { account: ACCOUNT, generation: 1 };

let counter = 0;
const freshName = () => `sync-bench-${Date.now()}-${(counter += 1)}`;

const progressRow = (i: number, courses: number, owner = ACCOUNT): Omit<ProgressRecord, 'id'> => ({
  owner,
  courseId: `c${i % courses}`,
  lessonId: `l${i}`,
  subject: '',
  topic: `Lesson ${i}`,
  completionPercent: 100,
  score: (i * 7) % 101,
  completedAt: 1_765_000_000_000 + i,
  synced: 0,
});

const resultRow = (i: number, courses: number, owner = ACCOUNT): Omit<AssessmentResult, 'id'> => ({
  owner,
  courseId: `c${i % courses}`,
  assessmentId: `c${i % courses}-${i}`,
  answers: Array.from({ length: 10 }, (_, q) => ({ questionId: `q${q}`, answerId: `a${q}`, correct: q % 2 === 0 })),
  score: (i * 13) % 101,
  completedAt: 1_765_000_000_000 + i,
  synced: 0,
});

const downloadOf = (owner: string, course: Course): CourseDownload => ({ key: [owner, course.id], owner, courseId: course.id, downloadedAt: 1_700_000_000_000, listed: 1 });

// Every student's rows interleaved, as students taking turns on one computer leave them.
// Writing 110,000 rows leaves the browser's database compacting for seconds after the commit.
// Measured at once, the side that seeded ten times more rows would time its own seeding, so
// the shared/alone comparison waits until the browser's processes have gone quiet (when the
// bench offers that wait; otherwise for a fixed while). portal/plain measure as before.
const SEEDING_SETTLE_MS = 12_000;
function afterSeeding(side: Side): Promise<void> {
  if (side !== 'shared' && side !== 'alone') return Promise.resolve();
  if (window.benchWaitQuiet) return window.benchWaitQuiet();
  return new Promise((resolve) => setTimeout(resolve, SEEDING_SETTLE_MS));
}

async function seed(store: LocalStore, progress: number, results: number, courses: Course[], students = 1): Promise<void> {
  const owners = Array.from({ length: students }, (_, s) => `student-${s}`);
  const spread = <Row,>(count: number, make: (i: number, courses: number, owner: string) => Row) =>
    Array.from({ length: count * students }, (_, n) => make(Math.floor(n / students), Math.max(courses.length, 1), owners[n % students]!));
  await store.transaction(['progress', 'assessments', 'courses', 'downloads'], async (tables) => {
    await tables.progress.bulkPut(spread(progress, progressRow));
    await tables.assessments.bulkPut(spread(results, resultRow));
    await tables.courses.bulkPut(courses);
    await tables.downloads.bulkPut(owners.flatMap((owner) => courses.map((course) => downloadOf(owner, course))));
  });
}

const client = new ApiClient({
  baseUrl: `${location.origin}/documents/api`,
  timeLimitMs: 30_000,
  readToken: async () => 'bench-token',
  onUnauthorized: async () => undefined,
});

async function plainPost(path: string, body: unknown): Promise<void> {
  const response = await fetch(`${location.origin}/documents/api${path}`, {
    method: 'POST',
    headers: { Accept: 'application/json', 'Content-Type': 'application/json', Authorization: 'Bearer bench-token' },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`upload failed with ${response.status}`);
  await response.text();
}

// Reads the unsent rows by index, posts them, and marks them in one read-write transaction.
// One student's rows only, so every row read is the signed-in student's.
async function plainSync(database: IDBDatabase): Promise<void> {
  for (const [table, path, member] of [
    ['progress', '/progress/bulk', 'progress'],
    ['assessments', '/assessments/bulk', 'results'],
  ] as const) {
    const read = database.transaction(table, 'readonly');
    const rows = (await requestDone(read.objectStore(table).index('synced').getAll(0))) as { synced: number; owner?: string }[];
    if (rows.length === 0) continue;
    await plainPost(path, { [member]: rows.map(({ owner: _owner, ...sent }) => sent) });
    const write = database.transaction(table, 'readwrite');
    const store = write.objectStore(table);
    for (const row of rows) store.put({ ...row, synced: 1 });
    await transactionDone(write);
  }
  const read = database.transaction('courses', 'readonly');
  const courses = (await requestDone(read.objectStore('courses').getAll())) as Course[];
  courses.filter((course) => course.downloadedAt !== undefined);
}

async function openPlain(name: string): Promise<IDBDatabase> {
  return requestDone(indexedDB.open(name));
}

async function benchSync(side: Side): Promise<number> {
  const store = new LocalStore({ databaseName: freshName() });
  await seed(store, 10_000, 1_000, [], side === 'shared' ? 10 : 1);
  await afterSeeding(side);
  const database = side === 'plain' ? await openPlain(store.databaseName) : null;
  await window.benchCpuMark?.('start');
  const started = performance.now();
  if (side !== 'plain') {
    await syncAll(
      {
        store,
        uploadProgress: (rows) => uploadProgress(rows, client),
        uploadAssessmentResults: (rows) => uploadAssessmentResults(rows, client),
        downloadCourse: async () => undefined,
        isCurrentSession: () => true,
      },
      SESSION,
    );
  } else {
    await plainSync(database!);
  }
  const elapsed = performance.now() - started;
  await window.benchCpuMark?.('end');
  const check = await store.progress.where('owner+synced').equals([ACCOUNT, 0]).toArray();
  if (check.length !== 0) throw new Error('rows left unsent');
  database?.close();
  return elapsed;
}

const COURSES: Course[] = Array.from({ length: 10 }, (_, i) => ({ id: `c${i}`, title: `Course ${i}`, grade: 7, subject: 'Maths', downloadedAt: 1_700_000_000_000 }));

function whenShown(container: HTMLElement, test: () => boolean): Promise<void> {
  return new Promise((resolve) => {
    if (test()) return resolve();
    const observer = new MutationObserver(() => {
      if (!test()) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(container, { childList: true, subtree: true, characterData: true });
  });
}

const topicRows = (container: HTMLElement) => container.querySelectorAll('.progress-card__row').length;
const EXPECTED_ROWS = 10_000 + 1_000;

// Plain code: read the three tables afresh, compute, draw the same cards.
async function plainOverview(database: IDBDatabase, container: HTMLElement): Promise<void> {
  const read = database.transaction(['courses', 'progress', 'assessments'], 'readonly');
  const [courses, progress, results] = await Promise.all([
    requestDone(read.objectStore('courses').getAll()),
    requestDone(read.objectStore('progress').getAll()),
    requestDone(read.objectStore('assessments').getAll()),
  ]);
  const shown = progressOverview({ courses: courses as Course[], progress: progress as ProgressRecord[], results: results as AssessmentResult[], lessonIdsByCourse: new Map() });
  render(
    <div>
      {shown.map((item) => (
        <ProgressCourseCard key={item.course.id} title={item.course.title} completion={item.completion} avgScore={item.avgScore} entries={item.topics} results={item.results} />
      ))}
    </div>,
    container,
  );
}

// 'show': from mounting to all rows on screen. 'update': from writing one record to its row on screen.
async function benchProgressView(side: Side, phase: 'show' | 'update'): Promise<number> {
  const store = new LocalStore({ databaseName: freshName() });
  await seed(store, 10_000, 1_000, COURSES, side === 'shared' ? 10 : 1);
  await afterSeeding(side);
  const container = document.createElement('div');
  document.body.replaceChildren(container);
  const database = side === 'plain' ? await openPlain(store.databaseName) : null;
  const show = async () => {
    if (side !== 'plain') {
      render(
        <LocalStoreContext.Provider value={store}>
          <AccountContext.Provider value={ACCOUNT}>
            <ProgressView />
          </AccountContext.Provider>
        </LocalStoreContext.Provider>,
        container,
      );
    } else {
      await plainOverview(database!, container);
    }
    await whenShown(container, () => topicRows(container) === EXPECTED_ROWS);
  };
  await window.benchCpuMark?.('start');
  let started = performance.now();
  await show();
  let elapsed = performance.now() - started;
  if (phase === 'show') await window.benchCpuMark?.('end');
  if (phase === 'update') {
    await window.benchCpuMark?.('start');
    started = performance.now();
    const record = { ...progressRow(99_999, 10), topic: 'The new one' };
    if (side !== 'plain') {
      await store.progress.put(record);
    } else {
      const write = database!.transaction('progress', 'readwrite');
      write.objectStore('progress').put(record);
      await transactionDone(write);
      await plainOverview(database!, container);
    }
    await whenShown(container, () => topicRows(container) === EXPECTED_ROWS + 1);
    elapsed = performance.now() - started;
    await window.benchCpuMark?.('end');
  }
  render(null, container);
  database?.close();
  return elapsed;
}

declare global {
  interface Window {
    runBenchmark(workload: string, side: Side): Promise<number>;
    // Present when the bench also reads the browser's CPU time around the measured work.
    benchCpuMark?(phase: 'start' | 'end'): Promise<void>;
    // Present when the bench can tell when the browser's background work has ended.
    benchWaitQuiet?(): Promise<void>;
  }
}

window.runBenchmark = (workload, side) => {
  switch (workload) {
    case 'syncAll':
      return benchSync(side);
    case 'progressShow':
      return benchProgressView(side, 'show');
    case 'progressUpdate':
      return benchProgressView(side, 'update');
  }
  return Promise.reject(new Error(`no workload ${workload}`));
};
