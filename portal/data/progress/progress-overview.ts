// What the progress view shows, computed from the three live lists: one entry per downloaded
// course, in ascending course id, with its figures, its records and its assessment results.
// Pure: no storage, no DOM. The lists are grouped by course in one pass each, so ten
// thousand records cost one walk, not one walk per course.
import { isDownloaded } from '../../course-downloaded';
import { avgScore, completion } from './progress-figures';
import type { AssessmentResult, Course, ProgressRecord } from '../store/schema';

export interface CourseProgress {
  course: Course;
  completion: number;
  avgScore: number;
  entries: ProgressRecord[];
  results: AssessmentResult[];
}

export function groupByCourse<Row extends { courseId: string }>(rows: readonly Row[]): Map<string, Row[]> {
  const groups = new Map<string, Row[]>();
  for (const row of rows) {
    // Exactly equal ids only: a record whose course id is the number 7 is no record of "7".
    if (typeof row.courseId !== 'string') continue;
    const group = groups.get(row.courseId);
    if (group) group.push(row);
    else groups.set(row.courseId, [row]);
  }
  return groups;
}

function byCourseId(a: Course, b: Course): number {
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

// Records and results keep the order they are given in (ascending record id from the store).
export function progressOverview(
  courses: readonly Course[],
  progress: readonly ProgressRecord[],
  results: readonly AssessmentResult[],
): CourseProgress[] {
  return overviewOfGroups(courses, groupByCourse(progress), groupByCourse(results));
}

// The same from lists already grouped by course: a view that keeps the groups of a list
// that did not change hands the same arrays on, and what draws them need not draw again.
export function overviewOfGroups(
  courses: readonly Course[],
  progressByCourse: ReadonlyMap<string, ProgressRecord[]>,
  resultsByCourse: ReadonlyMap<string, AssessmentResult[]>,
): CourseProgress[] {
  const downloaded = courses.filter(isDownloaded).sort(byCourseId);
  return downloaded.map((course) => {
    const entries = progressByCourse.get(course.id) ?? NO_ROWS;
    return {
      course,
      completion: completion(entries, course.id),
      avgScore: avgScore(entries, course.id),
      entries,
      results: resultsByCourse.get(course.id) ?? NO_ROWS,
    };
  });
}

const NO_ROWS: never[] = [];
