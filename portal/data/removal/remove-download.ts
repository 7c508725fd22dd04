// Frees what one account's download of a course holds. The account's download goes at once;
// the course's lessons, questions, answers and media files go only when no account on this
// computer still has the course downloaded, and a file another downloaded course names stays.
// Progress records and results are never touched, so unsent work is still sent.
import { isDownloadedBy } from '../courses/account-courses';
import { MEDIA_CACHE_NAME } from '../media/media-cache';
import type { LocalStore } from '../store/local-store';
import { courseMediaUrls } from './course-media';

const TABLES = ['downloads', 'lessons', 'questions', 'answers', 'media'] as const;

// Without a response cache (null) only the records go.
export async function removeCourseDownload(store: LocalStore, account: string, courseId: string, caches: CacheStorage | null = globalThis.caches ?? null): Promise<void> {
  const freed = await store.transaction(TABLES, async (tables) => {
    const own = await tables.downloads.get([account, courseId]);
    // The course stays in the account's list as one it was listed; the size and the unsaved
    // files its download found go with it, or a later download would show them as its own.
    if (own) {
      const { downloadedAt: _removed, mediaBytes: _size, unsavedMedia: _unsaved, ...listed } = own;
      await tables.downloads.put(listed);
    }
    const holders = await tables.downloads.where('courseId').equals(courseId).toArray();
    if (holders.some(isDownloadedBy)) return [];

    const lessons = await tables.lessons.where('courseId').equals(courseId).toArray();
    const questions = await tables.questions.where('courseId').equals(courseId).toArray();
    const answers = await tables.answers.where('questionId').anyOf(questions.map((question) => question.id)).toArray();
    const urls = courseMediaUrls(lessons, questions);

    // Files that a course still downloaded by anyone names stay held.
    const otherIds = [...new Set((await tables.downloads.toArray()).filter(isDownloadedBy).map((download) => download.courseId))];
    const otherLessons = await tables.lessons.where('courseId').anyOf(otherIds).toArray();
    const otherQuestions = await tables.questions.where('courseId').anyOf(otherIds).toArray();
    for (const url of courseMediaUrls(otherLessons, otherQuestions)) urls.delete(url);

    // Issued together, without reading each row again: no round trip per row.
    await Promise.all([
      tables.answers.bulkDelete(answers.map((answer) => answer.id)),
      tables.questions.bulkDelete(questions.map((question) => question.id)),
      tables.lessons.bulkDelete(lessons.map((lesson) => lesson.id)),
      tables.media.bulkDelete([...urls]),
    ]);
    return [...urls];
  });
  // After the records: a file whose cache entry outlives its row is only unreachable room,
  // never a lesson that points at nothing.
  if (freed.length === 0 || !caches) return;
  const cache = await caches.open(MEDIA_CACHE_NAME);
  await Promise.all(freed.map((url) => cache.delete(url)));
}
