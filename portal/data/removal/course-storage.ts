// How much of this computer's storage a course's media files take: each file once, by the
// size of its held copy.
import { MEDIA_CACHE_NAME } from '../media/media-cache';
import type { StoreReader } from '../store/local-store';
import { courseMediaUrls } from './course-media';

export async function courseMediaBytes(store: Pick<StoreReader, 'lessons' | 'questions' | 'media'>, courseId: string, caches: CacheStorage | undefined = globalThis.caches): Promise<number> {
  const lessons = await store.lessons.where('courseId').equals(courseId).toArray();
  const questions = await store.questions.where('courseId').equals(courseId).toArray();
  return mediaBytes(store, courseMediaUrls(lessons, questions), caches);
}

// The held size of these files (resolved URLs), each counted once.
export async function mediaBytes(store: Pick<StoreReader, 'media'>, urls: Iterable<string>, caches: CacheStorage | undefined = globalThis.caches): Promise<number> {
  const cache = caches ? await caches.open(MEDIA_CACHE_NAME) : undefined;
  let bytes = 0;
  for (const url of new Set(urls)) {
    const entry = await store.media.get(url);
    // A file held in the response cache alone still takes its room.
    bytes += entry ? entry.blob.size : ((await (await cache?.match(url))?.blob())?.size ?? 0);
  }
  return bytes;
}

// The course's size for one account: kept on its download row when its download ended, and
// counted from the stored lessons and questions only for a download from before that.
export async function downloadedCourseBytes(store: Pick<StoreReader, 'lessons' | 'questions' | 'media' | 'downloads'>, account: string, courseId: string): Promise<number> {
  const kept = (await store.downloads.get([account, courseId]))?.mediaBytes;
  return typeof kept === 'number' ? kept : courseMediaBytes(store, courseId);
}

// "48 MB": whole megabytes from one up, one decimal below.
export function storageSize(bytes: number): string {
  const megabytes = bytes / 1_048_576;
  // Thousands marked by hand: the first number format made on a page costs tens of ms.
  return `${megabytes >= 1 ? String(Math.round(megabytes)).replace(/\B(?=(\d{3})+$)/g, ',') : megabytes.toFixed(1)} MB`;
}
