import type { CourseItem } from '../server/api-wire';
import { courseRowFromServer, usableCourseList } from './course-list-rows';
import type { LocalStore } from '../store/local-store';
import type { Course } from '../store/schema';
import { fetchCourses } from '../server/server-calls';

// The course list query: the server's list when it can be had, the local rows otherwise,
// refreshing the local rows from the server's list on the way.

export const COURSES_QUERY_KEY = ['courses'] as const;
export const COURSE_LIST_STALE_TIME_MS = 300_000;

// The server's items as sent, or the stored rows (which may carry downloadedAt).
export type CourseListEntry = CourseItem | Course;

export async function loadCourseList(store: LocalStore, fetchList: () => Promise<unknown> = fetchCourses): Promise<CourseListEntry[]> {
  // Read before the server is asked, so the fallback never shows a half-refreshed table.
  // If the local table cannot be read the query fails, and its retry takes over.
  const snapshot = await store.courses.toArray();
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
    return list;
  } catch (error) {
    console.warn('showing the stored courses instead of the server\'s list:', error instanceof Error ? error.message : error);
    return snapshot;
  }
}
