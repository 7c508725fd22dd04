// Runs inside Chromium for scripts/bench-remove-download.mjs: a downloaded course of 38 media
// files (in both tiers) is laid out, then removed either through removeCourseDownload or by
// plain code that is handed the ids and URLs and only deletes: the same rows in one
// IndexedDB transaction, then the same response cache entries. Reports milliseconds.
import { MEDIA_CACHE_NAME } from '../../portal/data/media/media-cache';
import { removeCourseDownload } from '../../portal/data/removal/remove-download';
import { LocalStore } from '../../portal/data/store/local-store';
import { DATABASE_NAME } from '../../portal/data/store/schema';
import { requestDone, transactionDone } from './plain-indexeddb';

type Side = 'ours' | 'raw';

const ACCOUNT = 'bench-student';
const FILES = 38;
const FILE_BYTES = 256 * 1024;
const url = (i: number) => `https://cms.example/uploads/course-1/file-${i}.mp4`;

async function layOut(store: LocalStore): Promise<{ lessons: string[]; questions: string[]; answers: string[]; urls: string[] }> {
  const urls = Array.from({ length: FILES }, (_, i) => url(i));
  const lessons = urls.map((mediaUrl, i) => ({ id: `l${i}`, courseId: 'c1', order: i, title: `Lesson ${i}`, content: `<p>Lesson ${i}</p>`, mediaUrls: [mediaUrl], downloadedAt: 1 }));
  const questions = Array.from({ length: 200 }, (_, i) => ({ id: `q${i}`, courseId: 'c1', text: `Question ${i}` }));
  const answers = Array.from({ length: 800 }, (_, i) => ({ id: `a${i}`, questionId: `q${Math.floor(i / 4)}`, text: `Choice ${i}`, isCorrect: i % 4 === 0 }));
  await store.courses.bulkPut([{ id: 'c1', title: 'Course 1' }, { id: 'c2', title: 'Course 2' }]);
  // Another downloaded course, so the removal has to tell its files apart.
  await store.lessons.bulkPut([...lessons, { id: 'other', courseId: 'c2', order: 1, title: 'Other', mediaUrls: ['https://cms.example/uploads/other.pdf'], downloadedAt: 1 }]);
  await store.questions.bulkPut(questions);
  await store.answers.bulkPut(answers);
  await store.downloads.bulkPut([
    { key: [ACCOUNT, 'c1'], owner: ACCOUNT, courseId: 'c1', listed: 1, downloadedAt: 1 },
    { key: [ACCOUNT, 'c2'], owner: ACCOUNT, courseId: 'c2', listed: 1, downloadedAt: 1 },
  ]);
  const cache = await caches.open(MEDIA_CACHE_NAME);
  for (const mediaUrl of urls) {
    const bytes = new Uint8Array(FILE_BYTES);
    await cache.put(mediaUrl, new Response(bytes, { headers: { 'Content-Type': 'video/mp4' } }));
    await store.media.put({ url: mediaUrl, blob: new Blob([bytes], { type: 'video/mp4' }), cachedAt: 1, mimeType: 'video/mp4' });
  }
  return { lessons: lessons.map((row) => row.id), questions: questions.map((row) => row.id), answers: answers.map((row) => row.id), urls };
}

async function removeByHand(ids: Awaited<ReturnType<typeof layOut>>, withCache: boolean): Promise<void> {
  const database = await requestDone(indexedDB.open(DATABASE_NAME));
  const transaction = database.transaction(['downloads', 'lessons', 'questions', 'answers', 'media'], 'readwrite');
  const done = transactionDone(transaction);
  transaction.objectStore('downloads').put({ key: [ACCOUNT, 'c1'], owner: ACCOUNT, courseId: 'c1', listed: 1 });
  for (const id of ids.answers) transaction.objectStore('answers').delete(id);
  for (const id of ids.questions) transaction.objectStore('questions').delete(id);
  for (const id of ids.lessons) transaction.objectStore('lessons').delete(id);
  for (const mediaUrl of ids.urls) transaction.objectStore('media').delete(mediaUrl);
  await done;
  database.close();
  if (!withCache) return;
  const cache = await caches.open(MEDIA_CACHE_NAME);
  await Promise.all(ids.urls.map((mediaUrl) => cache.delete(mediaUrl)));
}

// "records" leaves the response cache alone on both sides, to tell the two costs apart.
async function run(workload: string, side: Side): Promise<number> {
  const withCache = workload !== 'records';
  const store = new LocalStore();
  const ids = await layOut(store);
  // The browser first finishes writing what was laid out.
  await window.benchWaitQuiet();
  await window.benchCpuMark('start');
  const started = performance.now();
  if (side === 'ours') await removeCourseDownload(store, ACCOUNT, 'c1', withCache ? caches : null);
  else await removeByHand(ids, withCache);
  const elapsed = performance.now() - started;
  await window.benchCpuMark('end');
  // Both sides must have left the same state, or the comparison says nothing.
  const cache = await caches.open(MEDIA_CACHE_NAME);
  const left = { lessons: (await store.lessons.toArray()).length, media: (await store.media.toArray()).length, cached: (await cache.keys()).length };
  if (left.lessons !== 1 || left.media !== 0 || left.cached !== (withCache ? 0 : FILES)) throw new Error(`${side} left ${JSON.stringify(left)}`);
  return elapsed;
}

declare global {
  interface Window {
    runBenchmark(workload: string, side: Side): Promise<number>;
    benchWaitQuiet(): Promise<void>;
    benchCpuMark(phase: 'start' | 'end'): Promise<void>;
  }
}

window.runBenchmark = (workload, side) => run(workload, side);
