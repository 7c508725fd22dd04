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

export function firstLessonsQueryKey(courseId: string) {
  return ['lessons', courseId, 'first'] as const;
}

// Enough rows for the first screen and more.
export const FIRST_LESSONS = 100;

// The course's first lessons in the order loadLessons gives, read through the index of the
// course's lessons in order: a course of thousands of lessons shows its first rows before
// the whole list has been read. Null when some lesson has no order, as it would sort among
// them; the page then waits for the whole list.
export async function loadFirstLessons(store: LocalStore, courseId: string, count = FIRST_LESSONS): Promise<Lesson[] | null> {
  const lowest: [string, number] = [courseId, -Infinity];
  const highest: [string, number] = [courseId, Infinity];
  // Read beside the counts that tell whether they can be shown, rather than after them.
  const [all, ordered, first] = await Promise.all([
    store.lessons.countBetween('courseId', courseId, courseId),
    store.lessons.countBetween('courseId+order', lowest, highest),
    store.lessons.recordsBetween('courseId+order', lowest, highest, count),
  ]);
  return all === ordered ? first : null;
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
