// The ids of the lessons stored for some courses, followed live: what the completion figure
// counts against. Lessons are shared by every account on the computer, so a re-download by
// anyone shows in everyone's figures at once.
import type { LiveQueryFunction } from '../store/live-query';
import { useLiveQuery } from '../store/use-live-query';

export type LessonIdsByCourse = ReadonlyMap<string, readonly string[]>;

export function storedLessonIdsQuery(courseIds: readonly string[]): LiveQueryFunction<LessonIdsByCourse> {
  return async (reader) => {
    const byCourse = new Map<string, string[]>();
    if (courseIds.length === 0) return byCourse;
    const lessons = await reader.lessons.where('courseId').anyOf(courseIds).toArray();
    for (const lesson of lessons) {
      const ids = byCourse.get(lesson.courseId);
      if (ids) ids.push(lesson.id);
      else byCourse.set(lesson.courseId, [lesson.id]);
    }
    return byCourse;
  };
}

const NONE: LessonIdsByCourse = new Map();

// Empty until first read; the same courses in another order read nothing again.
export function useStoredLessonIds(courseIds: readonly string[]): LessonIdsByCourse {
  const wanted = [...new Set(courseIds)].sort();
  return useLiveQuery(storedLessonIdsQuery(wanted), [JSON.stringify(wanted)]).result ?? NONE;
}
