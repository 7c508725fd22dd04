// The course page's two cached queries: the course record and its lessons in order.
import type { LocalStore } from '../store/local-store';
import type { Course, Lesson } from '../store/schema';

export function courseQueryKey(courseId: string) {
  return ['course', courseId] as const;
}

export function lessonsQueryKey(courseId: string) {
  return ['lessons', courseId] as const;
}

// Undefined when the store has no such course: the query cache counts that as a failed
// run and the page keeps its fallback texts.
export function loadCourse(store: LocalStore, courseId: string): Promise<Course | undefined> {
  return store.courses.get(courseId);
}

// Ascending by `order`; lessons with the same order keep the store's order, ascending id.
export function loadLessons(store: LocalStore, courseId: string): Promise<Lesson[]> {
  return store.lessons.where('courseId').equals(courseId).sortBy('order');
}
