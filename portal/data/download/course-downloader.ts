// CourseDownloader: makes one course available offline. The bundle comes from the content
// server, its course, lessons, questions and answers are stored in one transaction (so a
// course is always either as it was or wholly as the server sent it, even when two
// downloads overlap), and then every media file is cached, one at a time. A file that
// fails is logged and skipped: the download still completes, and the next download of the
// course tries it again.
import { cacheMedia, resolveMediaUrl } from '../media/media-cache';
import { fetchCourseBundle } from '../server/server-calls';
import type { LocalStore } from '../store/local-store';
import { pageStore } from '../store/page-store';
import { answerRecord, bundleMediaList, checkBundle, courseRecord, lessonRecord, questionRecord } from './bundle-records';
import { BUNDLE_RECEIVED, BUNDLE_REQUESTED, DOWNLOAD_DONE, RECORDS_STORED, mediaFigure } from './download-figures';

export type DownloadProgress = (percent: number) => void;

export interface CourseDownloadOutcome {
  // The media list's entries, as the server sent them, that could not be cached.
  failedMedia: string[];
  mediaCount: number;
}

export interface CourseDownloadDependencies {
  store: LocalStore;
  fetchBundle: (courseId: string) => Promise<unknown>;
  resolveMediaUrl: (u: string) => string;
  cacheMedia: (u: string) => Promise<void>;
  warn: (message: string, error: unknown) => void;
  now: () => number;
}

export const COURSE_TABLES = ['courses', 'lessons', 'questions', 'answers'] as const;

export function mediaWarning(entry: string): string {
  return `Could not cache media: ${entry}`;
}

export async function runCourseDownload(
  deps: CourseDownloadDependencies,
  courseId: string,
  onProgress?: DownloadProgress,
): Promise<CourseDownloadOutcome> {
  const report = (percent: number) => onProgress?.(percent);

  report(BUNDLE_REQUESTED);
  const payload = await deps.fetchBundle(courseId);
  report(BUNDLE_RECEIVED);

  const bundle = await deps.store.transaction(COURSE_TABLES, async (tables) => {
    const checked = checkBundle(payload);
    const stored = await tables.courses.get(checked.course.id);
    await tables.courses.put(courseRecord(checked.course, stored, deps.now()));
    await tables.lessons.bulkPut(checked.lessons.map((lesson) => lessonRecord(lesson, deps.resolveMediaUrl, deps.now())));
    await tables.questions.bulkPut(checked.questions.map((question) => questionRecord(question, deps.resolveMediaUrl)));
    await tables.answers.bulkPut(checked.answers.map(answerRecord));
    return checked;
  });
  report(RECORDS_STORED);

  const mediaList = bundleMediaList(bundle);
  const failedMedia: string[] = [];
  for (const [index, entry] of mediaList.entries()) {
    try {
      await deps.cacheMedia(entry);
    } catch (error) {
      failedMedia.push(entry);
      deps.warn(mediaWarning(entry), error);
    }
    report(mediaFigure(index, mediaList.length));
  }
  report(DOWNLOAD_DONE);
  return { failedMedia, mediaCount: mediaList.length };
}

const pageDependencies: CourseDownloadDependencies = {
  store: pageStore,
  fetchBundle: (courseId) => fetchCourseBundle(courseId),
  resolveMediaUrl: (u) => resolveMediaUrl(u),
  cacheMedia: (u) => cacheMedia(u),
  // The text of the line is what support looks for; the cause follows it.
  warn: (message, error) => console.warn(message, error instanceof Error ? error.message : error),
  now: Date.now,
};

// Downloads the course on the page's store, server and media cache. Completes once the
// records are stored and every media file has been tried; fails with the first error of
// the bundle request or of the storing transaction.
export function downloadCourse(courseId: string, onProgress?: DownloadProgress): Promise<CourseDownloadOutcome> {
  return runCourseDownload(pageDependencies, courseId, onProgress);
}
