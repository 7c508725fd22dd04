// How much of this computer's storage a course's media files take: each file once, by the
// size of its held copy.
import { MEDIA_CACHE_NAME } from '../media/media-cache';
import type { StoreReader } from '../store/local-store';
import { courseMediaUrls } from './course-media';

export async function courseMediaBytes(store: Pick<StoreReader, 'lessons' | 'questions' | 'media'>, courseId: string, caches: CacheStorage | undefined = globalThis.caches): Promise<number> {
  const lessons = await store.lessons.where('courseId').equals(courseId).toArray();
  const questions = await store.questions.where('courseId').equals(courseId).toArray();
  const cache = caches ? await caches.open(MEDIA_CACHE_NAME) : undefined;
  let bytes = 0;
  for (const url of courseMediaUrls(lessons, questions)) {
    const entry = await store.media.get(url);
    // A file held in the response cache alone still takes its room.
    bytes += entry ? entry.blob.size : ((await (await cache?.match(url))?.blob())?.size ?? 0);
  }
  return bytes;
}

// "48 MB": whole megabytes from one up, one decimal below.
export function storageSize(bytes: number): string {
  const megabytes = bytes / 1_048_576;
  return `${megabytes >= 1 ? Math.round(megabytes).toLocaleString('en-US') : megabytes.toFixed(1)} MB`;
}
