// The page side of scripts/bench-course-download.mjs: one course download, either through
// the portal's own modules or through plain code doing the same requests and writes.
import { runCourseDownload } from '../../portal/data/download/course-downloader';
import { MediaCache } from '../../portal/data/media/media-cache';
import { resolveMediaUrlAgainst } from '../../portal/data/media/media-url';
import { ApiClient } from '../../portal/data/server/api-client';
import { fetchCourseBundle } from '../../portal/data/server/server-calls';
import type { SessionAccount } from '../../portal/data/session/session-account';
import { LocalStore } from '../../portal/data/store/local-store';

type Side = 'portal' | 'plain';

// The benchmark's one student, whose session never ends.
const BENCH_SESSION: SessionAccount = { account: 'bench-student', generation: 0 };
type Row = Record<string, unknown>;

async function viaPortal(baseUrl: string, token: string, courseId: string): Promise<void> {
  const store = new LocalStore();
  const readToken = async () => token;
  const api = new ApiClient({ baseUrl, timeLimitMs: 30_000, readToken, onUnauthorized: async () => {} });
  const media = new MediaCache({ baseUrl, store, readToken });
  await runCourseDownload(
    {
      store,
      fetchBundle: (id) => fetchCourseBundle(id, api),
      resolveMediaUrl: (u) => media.resolve(u),
      cacheMedia: (u) => media.cacheMedia(u),
      warn: (message) => console.warn(message),
      now: Date.now,
      isCurrentSession: () => true,
    },
    BENCH_SESSION,
    courseId,
    () => {},
  );
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('LearningAppDB', 1);
    request.onupgradeneeded = () => {
      const db = request.result;
      const tables: Array<[string, string, boolean, string[]]> = [
        ['courses', 'id', false, ['grade', 'subject']],
        ['lessons', 'id', false, ['courseId', 'order']],
        ['questions', 'id', false, ['courseId', 'lessonId', 'assessmentId']],
        ['answers', 'id', false, ['questionId']],
        ['progress', 'id', true, ['courseId', 'lessonId', 'synced']],
        ['assessments', 'id', true, ['courseId', 'assessmentId', 'synced']],
        ['media', 'url', false, ['cachedAt']],
      ];
      for (const [name, keyPath, autoIncrement, indexes] of tables) {
        const store = db.createObjectStore(name, { keyPath, autoIncrement });
        for (const index of indexes) store.createIndex(index, index);
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function done(request: IDBRequest): Promise<unknown> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// The same requests and writes, written straight against fetch, IndexedDB and the cache.
async function viaPlainCode(baseUrl: string, token: string, courseId: string): Promise<void> {
  const reply = await fetch(`${baseUrl}/courses/${encodeURIComponent(courseId)}?populate=deep`, {
    headers: { Accept: 'application/json, text/plain, */*', Authorization: `Bearer ${token}` },
    credentials: 'omit',
  });
  const body = (await reply.json()) as { data: { course: Row; lessons: Row[]; questions: Row[]; answers: Row[] } };
  const bundle = body.data;
  const resolve = (u: string) => resolveMediaUrlAgainst(baseUrl, u);
  const db = await openDatabase();
  await new Promise<void>((resolveTx, rejectTx) => {
    const tx = db.transaction(['courses', 'lessons', 'questions', 'answers'], 'readwrite');
    tx.oncomplete = () => resolveTx();
    tx.onerror = () => rejectTx(tx.error);
    const courses = tx.objectStore('courses');
    const get = courses.get(bundle.course.id as string);
    get.onsuccess = () => {
      const stored = get.result as Row | undefined;
      courses.put({ ...bundle.course, downloadedAt: (stored?.downloadedAt as number | undefined) ?? Date.now() });
      for (const lesson of bundle.lessons) {
        const urls = Array.isArray(lesson.mediaUrls) ? (lesson.mediaUrls as string[]).map(resolve) : [];
        tx.objectStore('lessons').put({ ...lesson, mediaUrls: urls, downloadedAt: Date.now() });
      }
      for (const question of bundle.questions) {
        const { mediaUrl, ...rest } = question;
        tx.objectStore('questions').put(typeof mediaUrl === 'string' && mediaUrl ? { ...rest, mediaUrl: resolve(mediaUrl) } : rest);
      }
      for (const answer of bundle.answers) tx.objectStore('answers').put(answer);
    };
  });
  const list = new Set<string>();
  for (const lesson of bundle.lessons) if (Array.isArray(lesson.mediaUrls)) for (const entry of lesson.mediaUrls as string[]) list.add(entry);
  for (const question of bundle.questions) if (typeof question.mediaUrl === 'string' && question.mediaUrl) list.add(question.mediaUrl);
  const cache = await caches.open('learning-media-v1');
  const origin = new URL(baseUrl).origin;
  for (const entry of list) {
    const url = resolve(entry);
    if (await cache.match(url)) continue;
    if (await done(db.transaction('media').objectStore('media').get(url))) continue;
    const toServer = new URL(url).origin === origin;
    const response = await fetch(url, toServer ? { headers: { Authorization: `Bearer ${token}` }, credentials: 'include' } : { credentials: 'omit' });
    const type = response.headers.get('Content-Type') ?? '';
    if (!response.ok || type.includes('text/html')) continue;
    const mimeType = type.split(';')[0]!.trim();
    const blob = new Blob([await response.arrayBuffer()], { type: mimeType });
    await cache.put(url, new Response(blob, { headers: { 'Content-Type': mimeType } }));
    await done(db.transaction('media', 'readwrite').objectStore('media').put({ url, blob, cachedAt: Date.now(), mimeType }));
  }
  db.close();
}

async function clearStorage(): Promise<void> {
  await caches.delete('learning-media-v1');
  await new Promise<void>((resolve, reject) => {
    const request = indexedDB.deleteDatabase('LearningAppDB');
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('the database is still open elsewhere'));
  });
}

declare global {
  interface Window {
    benchDownload(side: Side, baseUrl: string, token: string, courseId: string): Promise<number>;
    clearStorage(): Promise<void>;
  }
}

window.benchDownload = async (side, baseUrl, token, courseId) => {
  const start = performance.now();
  await (side === 'portal' ? viaPortal : viaPlainCode)(baseUrl, token, courseId);
  return performance.now() - start;
};
window.clearStorage = clearStorage;
