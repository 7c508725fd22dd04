// Which media files of a downloaded course are not on the device. Worked out from what is
// stored (the course's lessons and questions name their files by resolved URL, and the
// media cache says which it holds), so the figure survives restarts and goes down as soon
// as a later download holds the files, without a record of its own.
import type { LocalStore } from '../store/local-store';

const HTTP_URL = /^https?:\/\//i;

// Whether a stored entry names a file at all (an empty text does not).
export function isMediaAddress(url: unknown): url is string {
  return typeof url === 'string' && HTTP_URL.test(url);
}

// The distinct resolved addresses the course's stored lessons and questions name. Entries
// that are no address at all (an empty text) name no file and are left out.
export async function storedMediaUrls(store: LocalStore, courseId: string): Promise<string[]> {
  const lessons = await store.lessons.where('courseId').equals(courseId).toArray();
  const questions = await store.questions.where('courseId').equals(courseId).toArray();
  const urls = new Set<string>();
  for (const lesson of lessons) {
    if (!Array.isArray(lesson.mediaUrls)) continue;
    for (const url of lesson.mediaUrls) if (isMediaAddress(url)) urls.add(url);
  }
  for (const question of questions) {
    if (isMediaAddress(question.mediaUrl)) urls.add(question.mediaUrl);
  }
  return [...urls];
}

// Counted among the files the account's last download could not hold; among every file the
// course names for a download from before downloads kept that list.
export async function countUnsavedMedia(store: LocalStore, isHeld: (url: string) => Promise<boolean>, courseId: string, account?: string): Promise<number> {
  const kept = account === undefined ? undefined : (await store.downloads.get([account, courseId]))?.unsavedMedia;
  let unsaved = 0;
  for (const url of Array.isArray(kept) ? kept : await storedMediaUrls(store, courseId)) {
    if (!(await isHeld(url))) unsaved += 1;
  }
  return unsaved;
}

// The course page's line about them; nothing when every file is held.
export function unsavedMediaText(count: number): string | null {
  if (count <= 0) return null;
  return `${count} ${count === 1 ? 'file' : 'files'} could not be saved for offline use. Re-sync to try again.`;
}
