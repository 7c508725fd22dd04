// The course page's two cached queries: the course record as the account sees it, and its
// lessons in order (lessons are shared by every account on the computer).
import type { LocalStore } from '../store/local-store';
import type { Course, Lesson } from '../store/schema';
import { accountCourse } from './account-courses';

export function courseQueryKey(account: string, courseId: string) {
  return ['course', account, courseId] as const;
}

export function lessonsQueryKey(courseId: string) {
  return ['lessons', courseId] as const;
}

// Undefined when the store has no such course: the query cache counts that as a failed
// run and the page keeps its fallback texts.
export async function loadCourse(store: LocalStore, account: string, courseId: string): Promise<Course | undefined> {
  const [course, download] = await Promise.all([store.courses.get(courseId), store.downloads.get([account, courseId])]);
  return course ? accountCourse(course, download) : undefined;
}

// Ascending by `order`; lessons with the same order keep the store's order, ascending id.
export function loadLessons(store: LocalStore, courseId: string): Promise<Lesson[]> {
  return store.lessons.where('courseId').equals(courseId).sortBy('order');
}
