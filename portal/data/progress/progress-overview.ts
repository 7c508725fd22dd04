// What the progress view shows, computed from its live lists: one entry per downloaded
// course, in ascending course id, with its figures, its topics and its assessment results.
// Pure: no storage, no DOM. The lists are grouped by course in one pass each, so ten
// thousand records cost one walk, not one walk per course.
import { isDownloaded } from '../../course-downloaded';
import { averageScore, courseCompletion, latestPerLesson } from './progress-figures';
import type { AssessmentResult, Course, ProgressRecord } from '../store/schema';

export interface CourseProgress {
  course: Course;
  // Undefined while none of the course's lessons is stored.
  completion: number | undefined;
  // Undefined before the first attempt at the course's assessment.
  avgScore: number | undefined;
  // Each lesson once, with its latest record.
  topics: ProgressRecord[];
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

// The topic rows of every course, from records already grouped by course.
export function topicsByCourse(progressByCourse: ReadonlyMap<string, ProgressRecord[]>): Map<string, ProgressRecord[]> {
  const topics = new Map<string, ProgressRecord[]>();
  for (const [courseId, rows] of progressByCourse) topics.set(courseId, latestPerLesson(rows, courseId));
  return topics;
}

function byCourseId(a: Course, b: Course): number {
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

export interface CourseProgressLists {
  courses: readonly Course[];
  progress: readonly ProgressRecord[];
  results: readonly AssessmentResult[];
  // The ids of each course's stored lessons.
  lessonIdsByCourse: ReadonlyMap<string, readonly string[]>;
}

// Records and results keep the order they are given in (ascending record id from the store).
export function progressOverview({ courses, progress, results, lessonIdsByCourse }: CourseProgressLists): CourseProgress[] {
  const progressByCourse = groupByCourse(progress);
  return overviewOfGroups(courses, lessonIdsByCourse, { progressByCourse, topicsByCourse: topicsByCourse(progressByCourse), resultsByCourse: groupByCourse(results) });
}

export interface GroupedRecords {
  progressByCourse: ReadonlyMap<string, ProgressRecord[]>;
  topicsByCourse: ReadonlyMap<string, ProgressRecord[]>;
  resultsByCourse: ReadonlyMap<string, AssessmentResult[]>;
}

// The same from lists already grouped by course: a view that keeps the groups of a list
// that did not change hands the same arrays on, and what draws them need not draw again.
export function overviewOfGroups(
  courses: readonly Course[],
  lessonIdsByCourse: ReadonlyMap<string, readonly string[]>,
  groups: GroupedRecords,
): CourseProgress[] {
  const downloaded = courses.filter(isDownloaded).sort(byCourseId);
  return downloaded.map((course) => {
    const results = groups.resultsByCourse.get(course.id) ?? NO_ROWS;
    return {
      course,
      completion: courseCompletion(lessonIdsByCourse.get(course.id) ?? NO_ROWS, groups.progressByCourse.get(course.id) ?? NO_ROWS, course.id),
      avgScore: averageScore(results, course.id),
      topics: groups.topicsByCourse.get(course.id) ?? NO_ROWS,
      results,
    };
  });
}

const NO_ROWS: never[] = [];
