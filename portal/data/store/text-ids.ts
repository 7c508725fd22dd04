// Rows stored before server ids were made text may hold a number where the portal now looks
// up text: such a course, lesson, question or answer choice was never found again. The
// upgrade to version 3 turns those ids, and the references the portal looks them up by, into
// their text. Every row stays; a row that already exists under the text id is the one the
// student could see, so it wins over its number twin. References that are never looked up
// (a question's lessonId and assessmentId), progress records and assessment results are left
// exactly as they were stored and sent.
import { serverId } from '../server/server-records';
import type { CourseDownload } from './schema';

type Fields = Record<string, unknown>;

const LOOKED_UP_FIELDS = {
  courses: ['id'],
  lessons: ['id', 'courseId'],
  questions: ['id', 'courseId'],
  answers: ['id', 'questionId'],
} as const;

// The row with each of the fields that holds a number as its text, or null when none does.
function withTextIds(row: Fields, fields: readonly string[]): Fields | null {
  let converted: Fields | null = null;
  for (const field of fields) {
    const value = row[field];
    if (typeof value !== 'number') continue;
    const text = serverId(value);
    if (text === null) continue;
    converted ??= { ...row };
    converted[field] = text;
  }
  return converted;
}

// Runs inside the upgrade's own transaction.
export function convertNumericIds(transaction: IDBTransaction): void {
  for (const [name, fields] of Object.entries(LOOKED_UP_FIELDS)) {
    const store = transaction.objectStore(name);
    const walk = store.openCursor();
    walk.onsuccess = () => {
      const cursor = walk.result;
      if (!cursor) return;
      const converted = withTextIds(cursor.value as Fields, fields);
      if (converted && typeof (cursor.value as Fields).id === 'number') {
        // The key itself changes: the row moves to its text key unless a twin is there.
        cursor.delete();
        const twin = store.get(converted.id as string);
        twin.onsuccess = () => {
          if (twin.result === undefined) store.put(converted);
        };
      } else if (converted) {
        cursor.update(converted);
      }
      cursor.continue();
    };
  }

  const downloads = transaction.objectStore('downloads');
  const walk = downloads.openCursor();
  walk.onsuccess = () => {
    const cursor = walk.result;
    if (!cursor) return;
    const row = cursor.value as CourseDownload;
    const courseId = typeof row.courseId === 'number' ? serverId(row.courseId) : null;
    if (courseId !== null) {
      cursor.delete();
      const key: [string, string] = [row.owner, courseId];
      const twin = downloads.get(key);
      twin.onsuccess = () => downloads.put(mergedDownload({ ...row, key, courseId }, twin.result as CourseDownload | undefined));
    }
    cursor.continue();
  };
}

// One account's two rows of one course: the earlier download time, listed when either was.
function mergedDownload(moved: CourseDownload, twin: CourseDownload | undefined): CourseDownload {
  if (!twin) return moved;
  const times = [moved.downloadedAt, twin.downloadedAt].filter((time): time is number => typeof time === 'number');
  const merged: CourseDownload = { ...twin, listed: moved.listed === 1 || twin.listed === 1 ? 1 : 0 };
  if (times.length > 0) merged.downloadedAt = Math.min(...times);
  return merged;
}
