// CourseDownloader: makes one course available offline for one account. The bundle comes
// from the content server, its course, lessons, questions and answers are stored in one
// transaction together with the account's download row (so a course is always either as it
// was or wholly as the server sent it, even when two downloads overlap), and then every
// media file is cached, one at a time. Content and media are shared by every account on the
// computer: a file another account's download already holds is not fetched again. A file
// that fails is logged and skipped: the download still completes, and the next download of
// the course tries it again. The download belongs to the session it started in: once that
// session has ended it stores nothing more and fails at its next step.
import { cacheMedia, resolveMediaUrl } from '../media/media-cache';
import { fetchCourseBundle } from '../server/server-calls';
import { compareKeys } from '../store/keys';
import type { LocalStore } from '../store/local-store';
import { pageStore } from '../store/page-store';
import { captureSession, isCurrentSession, SessionEndedError, type SessionAccount } from '../session/session-account';
import type { CourseDownload } from '../store/schema';
import { checkingBundle, skippedRecordLine, type CheckedBundle } from '../server/server-records';
import type { TransactionTables } from '../store/transaction';
import { bundleMediaList, courseRecord, gatheringBundleIds, lessonRecord, questionRecord, staleRecords, type BundleIds, type StoredCourseContent } from './bundle-records';
import type { ReceivedBytes } from '../media/media-request';
import { BUNDLE_RECEIVED, BUNDLE_REQUESTED, RECORDS_STORED } from './download-figures';
import { DownloadProgressModel } from './download-progress';
import { pageDownloadProgress, type DownloadProgressStore } from './download-progress-store';
import { mappingInSteps, runInTurns } from '../turns/work-in-turns';
import { pageDownloads } from './running-downloads';
import { mediaBytes } from '../removal/course-storage';
import { isMediaAddress } from './unsaved-media';
import { isDownloadedBy } from '../courses/account-courses';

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
  // Caches one file, telling onBytes of every arrival; the signal gives it up at once.
  cacheMedia: (u: string, onBytes?: ReceivedBytes, signal?: AbortSignal) => Promise<void>;
  // A diagnostic line, with the failure behind it when there is one.
  warn: (message: string, cause?: unknown) => void;
  now: () => number;
  isCurrentSession: (session: SessionAccount) => boolean;
  // Where the download's progress is shown page-wide; nowhere without it.
  progress?: DownloadProgressStore;
}

export const COURSE_TABLES = ['courses', 'lessons', 'questions', 'answers', 'downloads'] as const;

export function mediaWarning(entry: string): string {
  return `Could not cache media: ${entry}`;
}

// The account's row for a downloaded course: its first download time stays, whether the
// course is in its last list stays.
export function downloadedRow(account: string, courseId: string, own: CourseDownload | undefined, now: number): CourseDownload {
  const row: CourseDownload = { key: [account, courseId], owner: account, courseId, listed: own?.listed ?? 0, downloadedAt: own?.downloadedAt ?? now };
  // The last download's figures stay until this one has found its own.
  if (typeof own?.mediaBytes === 'number') row.mediaBytes = own.mediaBytes;
  if (Array.isArray(own?.unsavedMedia)) row.unsavedMedia = own.unsavedMedia;
  return row;
}

// How many neighbouring question ids one read of their choices' keys covers.
const QUESTION_ID_GROUP = 1_000;

// The ids of the course's stored lessons and questions, and of the stored choices of those
// questions and of the bundle's questions. Only keys are read: a large course's records
// would otherwise all be copied onto the page just to learn their ids.
async function storedCourseContent(tables: TransactionTables<'lessons' | 'questions' | 'answers'>, courseId: string, bundle: BundleIds): Promise<StoredCourseContent> {
  const lessonIds = await tables.lessons.primaryKeysBetween('courseId', courseId, courseId);
  const questionIds = await tables.questions.primaryKeysBetween('courseId', courseId, courseId);
  // The choices filed under those question ids, stored and in the bundle. Those the bundle
  // carries are replaced anyway; any other may belong to another course's question filed
  // between ours, and is read to see whose it is. Read for groups of neighbouring question ids:
  // a big course's choices in one read would copy eighty thousand keys onto the page at once.
  const ours = [...new Set([...questionIds, ...bundle.questions])].sort(compareKeys);
  const groups: Promise<string[]>[] = [];
  for (let start = 0; start < ours.length; start += QUESTION_ID_GROUP) {
    const last = ours[Math.min(start + QUESTION_ID_GROUP, ours.length) - 1]!;
    groups.push(tables.answers.primaryKeysBetween('questionId', ours[start]!, last).then((ids) => ids.filter((id) => !bundle.answers.has(id))));
  }
  const others = (await Promise.all(groups)).flat();
  const answers = await Promise.all(others.map((id) => tables.answers.get(id)));
  const stored = new Set(questionIds);
  const isOurs = (questionId: string) => bundle.questions.has(questionId) || stored.has(questionId);
  return { lessonIds, questionIds, answerIds: answers.filter((answer) => answer && isOurs(answer.questionId)).map((answer) => answer!.id) };
}

export async function runCourseDownload(
  deps: CourseDownloadDependencies,
  session: SessionAccount,
  courseId: string,
  onProgress?: DownloadProgress,
  signal?: AbortSignal,
): Promise<CourseDownloadOutcome> {
  // A download that cannot start leaves no entry behind.
  if (!deps.isCurrentSession(session)) throw new SessionEndedError();
  const publish = deps.progress?.begin(courseId);
  const progress = new DownloadProgressModel({ figure: onProgress, record: publish });
  try {
    const outcome = await downloadSteps(deps, session, courseId, progress, signal);
    progress.finish();
    return outcome;
  } catch (error) {
    progress.fail(signal?.aborted ? 'cancelled' : 'failed');
    throw error;
  }
}

async function downloadSteps(
  deps: CourseDownloadDependencies,
  session: SessionAccount,
  courseId: string,
  progress: DownloadProgressModel,
  signal?: AbortSignal,
): Promise<CourseDownloadOutcome> {
  const { account } = session;
  // A cancelled download stops at its next step; what it stored stays (a file only whole).
  const requireSession = () => {
    signal?.throwIfAborted();
    if (!deps.isCurrentSession(session)) throw new SessionEndedError();
  };

  requireSession();
  progress.milestone(BUNDLE_REQUESTED);
  // A cancel does not wait for the bundle's answer, which is then stored nowhere.
  const payload = await Promise.race([
    deps.fetchBundle(courseId),
    new Promise<never>((_resolve, reject) => signal?.addEventListener('abort', () => reject(signal.reason), { once: true })),
  ]);
  progress.milestone(BUNDLE_RECEIVED);

  // Checked and made into records before the transaction, in steps that leave the page its
  // turns; the transaction then only writes.
  const bundle = await runInTurns(checkingBundle(payload));
  const downloadTime = deps.now();
  const lessons = await runInTurns(mappingInSteps(bundle.lessons, (lesson) => lessonRecord(lesson, deps.resolveMediaUrl, deps.now())));
  const questions = await runInTurns(mappingInSteps(bundle.questions, (question) => questionRecord(question, deps.resolveMediaUrl)));
  const ids = await runInTurns(gatheringBundleIds(bundle));

  await deps.store.transaction(COURSE_TABLES, async (tables) => {
    // Checked inside the transaction: it may have waited for others to end.
    requireSession();
    const courseId = bundle.course.id;
    const stored = await tables.courses.get(courseId);
    await tables.courses.put(courseRecord(bundle.course, stored));
    const own = await tables.downloads.get([account, courseId]);
    await tables.downloads.put(downloadedRow(account, courseId, own, downloadTime));
    const before = await storedCourseContent(tables, courseId, ids);
    await tables.lessons.bulkPut(lessons);
    await tables.questions.bulkPut(questions);
    // Checking made each answer a record of its own, stored as it is.
    await tables.answers.bulkPut(bundle.answers);
    // What the server no longer sends goes, in the same transaction: the course is either as
    // it was or wholly as the server sent it. Progress records, results and media stay.
    const stale = staleRecords(before, ids);
    for (const id of stale.lessons) await tables.lessons.delete(id);
    for (const id of stale.questions) await tables.questions.delete(id);
    for (const id of stale.answers) await tables.answers.delete(id);
  });
  for (const skipped of bundle.skipped) deps.warn(skippedRecordLine(skipped));
  progress.milestone(RECORDS_STORED);

  const mediaList = bundleMediaList(bundle);
  const failedMedia: string[] = [];
  for (const [index, entry] of mediaList.entries()) {
    requireSession();
    progress.startFile(index, mediaList.length);
    try {
      await deps.cacheMedia(entry, (received, size) => progress.fileBytes(received, size), signal);
    } catch (error) {
      if (signal?.aborted) throw signal.reason;
      failedMedia.push(entry);
      deps.warn(mediaWarning(entry), error);
    }
    progress.fileDone(index, mediaList.length);
  }
  await keepMediaFigures(deps, session, bundle.course.id, mediaList.map(deps.resolveMediaUrl), failedMedia.map(deps.resolveMediaUrl));
  return { failedMedia, mediaCount: mediaList.length };
}

// The size and the unsaved files the course page shows, found once here: finding them there
// would read every lesson and question of the course each time the page opens.
async function keepMediaFigures(deps: CourseDownloadDependencies, session: SessionAccount, courseId: string, urls: string[], failed: string[]): Promise<void> {
  const bytes = await mediaBytes(deps.store, urls);
  if (!deps.isCurrentSession(session)) throw new SessionEndedError();
  await deps.store.transaction(['downloads'], async (tables) => {
    const own = await tables.downloads.get([session.account, courseId]);
    if (isDownloadedBy(own)) await tables.downloads.put({ ...own, mediaBytes: bytes, unsavedMedia: [...new Set(failed.filter(isMediaAddress))] });
  });
}

const pageDependencies: CourseDownloadDependencies = {
  store: pageStore,
  fetchBundle: (courseId) => fetchCourseBundle(courseId),
  resolveMediaUrl: (u) => resolveMediaUrl(u),
  cacheMedia: (u, onBytes, signal) => cacheMedia(u, onBytes, signal),
  // The text of the line is what support looks for; the cause follows it.
  warn: (message, ...cause) => console.warn(message, ...cause.map((error) => (error instanceof Error ? error.message : error))),
  now: Date.now,
  isCurrentSession,
  progress: pageDownloadProgress,
};

// Downloads the course on the page's store, server and media cache for the session's
// account (the current session unless a sync passes its own). Completes once the records
// are stored and every media file has been tried; fails with the first error of the bundle
// request or of the storing transaction, or once the session has ended.
export function downloadCourse(courseId: string, onProgress?: DownloadProgress, session = captureSession()): Promise<CourseDownloadOutcome> {
  if (!session) return Promise.reject(new SessionEndedError());
  return pageDownloads.run(courseId, (signal) => runCourseDownload(pageDependencies, session, courseId, onProgress, signal));
}
