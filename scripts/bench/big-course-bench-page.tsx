// Runs inside Chromium for scripts/bench-big-course.mjs, one workload per page of its own
// origin. The course bundles come from the page's own origin, where the bench script answers
// them from the demo server's generated data. Every workload reports its milliseconds and the
// longest task the page ran meanwhile (the browser's long-task entries, 50 ms and over).
import { render } from 'preact';
import { runCourseDownload } from '../../portal/data/download/course-downloader';
import { MediaCache } from '../../portal/data/media/media-cache';
import { MediaCacheContext } from '../../portal/data/media/media-cache-context';
import { resolveMediaUrlAgainst } from '../../portal/data/media/media-url';
import { QueryCache } from '../../portal/data/query/query-cache';
import { QueryCacheProvider } from '../../portal/data/query/query-cache-provider';
import { ApiClient } from '../../portal/data/server/api-client';
import { fetchCourseBundle, uploadAssessmentResults, uploadProgress } from '../../portal/data/server/server-calls';
import { AccountContext } from '../../portal/data/session/account-context';
import { LocalStore } from '../../portal/data/store/local-store';
import { LocalStoreContext } from '../../portal/data/store/page-store';
import { syncAll } from '../../portal/data/sync/sync-all';
import { AssessmentView } from '../../portal/views/assessment/AssessmentView';
import { CourseDetailView } from '../../portal/views/course-detail/CourseDetailView';
import { Router } from '../../portal/views/router/Router';
import { requestDone, transactionDone } from './plain-indexeddb';

type Side = 'portal' | 'plain';
type Row = Record<string, unknown>;
export interface Measured {
  ms: number;
  longestTaskMs: number;
}

const ACCOUNT = 'student-0';
const SESSION = { account: ACCOUNT, generation: 1 };
const BASE_URL = `${location.origin}/documents/api`;

const longTasks: PerformanceEntry[] = [];
new PerformanceObserver((list) => longTasks.push(...list.getEntries())).observe({ type: 'longtask', buffered: true });

const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Times the work, then keeps watching for `settleMs` (work the first result left running,
// such as the rest of a list) before reading the longest task since the start.
async function measured(work: () => Promise<void>, settleMs = 300): Promise<Measured> {
  const start = performance.now();
  await work();
  const ms = performance.now() - start;
  await pause(settleMs);
  await frame();
  const longest = longTasks.filter((entry) => entry.startTime >= start).reduce((most, entry) => Math.max(most, entry.duration), 0);
  return { ms, longestTaskMs: longest };
}

const store = new LocalStore();
const api = new ApiClient({ baseUrl: BASE_URL, timeLimitMs: 120_000, readToken: async () => 'bench-token', onUnauthorized: async () => {} });
const media = new MediaCache({ baseUrl: BASE_URL, store, readToken: async () => 'bench-token' });

// The records only: the demo course's media files would time the network, not the store.
function portalDownload(courseId: string): Promise<unknown> {
  return runCourseDownload(
    {
      store,
      fetchBundle: (id) => fetchCourseBundle(id, api),
      resolveMediaUrl: (u) => media.resolve(u),
      cacheMedia: async () => {},
      warn: () => {},
      now: Date.now,
      isCurrentSession: () => true,
    },
    SESSION,
    courseId,
    () => {},
  );
}

// The same request and writes as plain code would make them: the bundle, then one
// transaction putting the course, its lessons, questions and answers.
async function plainDownload(courseId: string): Promise<void> {
  const reply = await fetch(`${BASE_URL}/courses/${encodeURIComponent(courseId)}?populate=deep`, {
    headers: { Accept: 'application/json, text/plain, */*', Authorization: 'Bearer bench-token' },
  });
  const { data: bundle } = (await reply.json()) as { data: { course: Row; lessons: Row[]; questions: Row[]; answers: Row[] } };
  const resolve = (u: string) => resolveMediaUrlAgainst(BASE_URL, u);
  const db = await new Promise<IDBDatabase>((done, fail) => {
    const request = indexedDB.open('LearningAppDB');
    request.onsuccess = () => done(request.result);
    request.onerror = () => fail(request.error);
  });
  const tx = db.transaction(['courses', 'lessons', 'questions', 'answers', 'downloads'], 'readwrite');
  const committed = transactionDone(tx);
  const stored = (await requestDone(tx.objectStore('courses').get(bundle.course.id as string))) as Row | undefined;
  tx.objectStore('courses').put({ ...bundle.course, ...(stored?.downloadedAt ? { downloadedAt: stored.downloadedAt } : {}) });
  tx.objectStore('downloads').put({ key: [ACCOUNT, bundle.course.id], owner: ACCOUNT, courseId: bundle.course.id, listed: 0, downloadedAt: Date.now() });
  for (const lesson of bundle.lessons) {
    tx.objectStore('lessons').put({ ...lesson, mediaUrls: Array.isArray(lesson.mediaUrls) ? (lesson.mediaUrls as string[]).map(resolve) : [], downloadedAt: Date.now() });
  }
  for (const question of bundle.questions) {
    const { mediaUrl, ...rest } = question;
    tx.objectStore('questions').put(typeof mediaUrl === 'string' && mediaUrl ? { ...rest, mediaUrl: resolve(mediaUrl) } : rest);
  }
  for (const answer of bundle.answers) tx.objectStore('answers').put(answer);
  await committed;
  db.close();
}

// The portal's store makes the database with its tables; both sides write into it.
async function openedStore(): Promise<void> {
  await store.courses.toArray();
}

// Mounts a view the way the app shows it, and resolves once `ready` finds what the student
// first sees in the document.
async function showView(view: preact.JSX.Element, ready: (root: HTMLElement) => boolean): Promise<() => void> {
  const root = document.createElement('div');
  document.body.append(root);
  const cache = new QueryCache();
  render(
    <QueryCacheProvider cache={cache}>
      <LocalStoreContext.Provider value={store}>
        <AccountContext.Provider value={ACCOUNT}>
          <MediaCacheContext.Provider value={media}>
            <Router>{view}</Router>
          </MediaCacheContext.Provider>
        </AccountContext.Provider>
      </LocalStoreContext.Provider>
    </QueryCacheProvider>,
    root,
  );
  await new Promise<void>((resolve) => {
    const check = () => {
      if (!ready(root)) return false;
      observer.disconnect();
      resolve();
      return true;
    };
    const observer = new MutationObserver(check);
    observer.observe(root, { childList: true, subtree: true, characterData: true });
    check();
  });
  // Until the frame that shows it.
  await frame();
  return () => {
    render(null, root);
    root.remove();
  };
}

declare global {
  interface Window {
    runBigCourseBench(workload: string, side: Side, courseIds: string[]): Promise<Measured | Record<string, Measured>>;
    benchSeed(courseIds: string[]): Promise<void>;
  }
}

window.benchSeed = async (courseIds) => {
  for (const courseId of courseIds) await portalDownload(courseId);
};

window.runBigCourseBench = async (workload, side, courseIds) => {
  await openedStore();
  const [courseId] = courseIds as [string];
  switch (workload) {
    case 'download':
      return measured(() => (side === 'portal' ? portalDownload(courseId).then(() => undefined) : plainDownload(courseId)));
    case 'sync':
      // The course was downloaded before (benchSeed); nothing is unsent.
      return measured(async () => {
        if (side === 'plain') return plainDownload(courseId);
        await syncAll(
          {
            store,
            uploadProgress: (rows) => uploadProgress(rows, api),
            uploadAssessmentResults: (rows) => uploadAssessmentResults(rows, api),
            downloadCourse: (id) => portalDownload(id),
            isCurrentSession: () => true,
          },
          SESSION,
        );
      });
    case 'views': {
      // Each course's page until its first lesson row, then its assessment until the first
      // question's choices; the list keeps loading meanwhile and its tasks count too.
      const results: Record<string, Measured> = {};
      for (const id of courseIds) {
        let close = () => {};
        results[`page-${id}`] = await measured(async () => {
          close = await showView(<CourseDetailView courseId={id} />, (root) => root.querySelector('.lesson-row') !== null);
        }, 1_000);
        close();
        results[`assessment-${id}`] = await measured(async () => {
          close = await showView(<AssessmentView courseId={id} />, (root) => root.querySelector('[role="radio"]') !== null);
        }, 1_000);
        close();
      }
      return results;
    }
  }
  throw new Error(`no workload ${workload}`);
};
