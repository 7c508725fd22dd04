import type { CourseItem } from '../server/api-wire';
import { courseRowFromServer, usableCourseList } from './course-list-rows';
import type { LocalStore } from '../store/local-store';
import type { Course } from '../store/schema';
import { fetchCourses } from '../server/server-calls';
import { offlineCourses } from './account-courses';

// The course list query: the server's list when it can be had, otherwise the courses this
// account downloaded or saw in its last list, refreshing the local rows and that list on the way.

export function coursesQueryKey(account: string) {
  return ['courses', account] as const;
}
export const COURSE_LIST_STALE_TIME_MS = 300_000;

// The server's items as sent, or the stored rows as the account sees them (with its downloadedAt).
export type CourseListEntry = CourseItem | Course;

// What the query delivers. An empty list marked serverUnreachable is not "no courses
// assigned": the server's list could not be had and no course is stored to show instead, so
// the student should hear that the school's server did not answer.
export type CourseList = CourseListEntry[] & { readonly serverUnreachable?: true };

export async function loadCourseList(store: LocalStore, account: string, fetchList: () => Promise<unknown> = fetchCourses): Promise<CourseList> {
  // Read before the server is asked, so the fallback never shows a half-refreshed table.
  // If the local tables cannot be read the query fails, and its retry takes over.
  const snapshot = await offlineCourses(store, account);
  try {
    const list = usableCourseList(await fetchList());
    if (!list) throw new Error('the server\'s course list is not a list of courses with ids');
    // One course after the other, each read and written back in a transaction of its own:
    // rows written before a failure stay, and a download that stores the course meanwhile
    // waits for the transaction (or runs before it), so its downloadedAt is never lost.
    for (const item of list) {
      await store.transaction(['courses'], async ({ courses }) => {
        const stored = await courses.get(item.id);
        await courses.put(courseRowFromServer(item, stored));
      });
    }
    await rememberListed(store, account, list.map((item) => item.id));
    return list;
  } catch (error) {
    console.warn('showing the stored courses instead of the server\'s list:', error instanceof Error ? error.message : error);
    return snapshot.length === 0 ? Object.assign(snapshot, { serverUnreachable: true as const }) : snapshot;
  }
}

// The account's last list: exactly these courses are marked listed, every other of its rows
// is not. Downloads stay as they are, also of courses no longer listed.
export function rememberListed(store: LocalStore, account: string, courseIds: readonly string[]): Promise<void> {
  return store.transaction(['downloads'], async ({ downloads }) => {
    const listed = new Set(courseIds);
    const rows = await downloads.where('owner').equals(account).toArray();
    for (const row of rows) {
      const wanted = listed.has(row.courseId) ? 1 : 0;
      if (row.listed !== wanted) await downloads.put({ ...row, listed: wanted });
      listed.delete(row.courseId);
    }
    for (const courseId of listed) await downloads.put({ key: [account, courseId], owner: account, courseId, listed: 1 });
  });
}
