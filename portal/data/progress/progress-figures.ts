// The figures the views derive from progress records. Pure: no storage, no DOM.
// Arithmetic is in double precision; "rounded" means to the nearest whole number with
// halves going up (12.5 gives 13).
import type { Lesson, ProgressRecord } from '../store/schema';

type ProgressRow = Pick<ProgressRecord, 'id' | 'courseId' | 'lessonId' | 'completionPercent' | 'score'>;

export function roundHalfUp(value: number): number {
  return Math.round(value);
}

// The rows of one course: courseId exactly equal, so the number 5 never matches the text "5".
export function rowsOfCourse<Row extends ProgressRow>(rows: readonly Row[], courseId: string): Row[] {
  return rows.filter((row) => row.courseId === courseId);
}

function roundedMean<Row extends ProgressRow>(rows: readonly Row[], courseId: string, field: 'completionPercent' | 'score'): number {
  const courseRows = rowsOfCourse(rows, courseId);
  if (courseRows.length === 0) return 0;
  let sum = 0;
  for (const row of courseRows) sum += row[field];
  return roundHalfUp(sum / courseRows.length);
}

// The course card's progress percentage and the progress view's completion: the same figure.
export function completion(rows: readonly ProgressRow[], courseId: string): number {
  return roundedMean(rows, courseId, 'completionPercent');
}

export const courseProgressPercent = completion;

export function avgScore(rows: readonly ProgressRow[], courseId: string): number {
  return roundedMean(rows, courseId, 'score');
}

// The course's rows in ascending id order, that is in the order they were recorded.
export function entries<Row extends ProgressRow>(rows: readonly Row[], courseId: string): Row[] {
  return rowsOfCourse(rows, courseId).sort((a, b) => a.id - b.id);
}

// A lesson is completed when the course has at least one row for it with completionPercent exactly 100.
export function isLessonCompleted(rows: readonly ProgressRow[], courseId: string, lessonId: string): boolean {
  return rows.some((row) => row.courseId === courseId && row.lessonId === lessonId && row.completionPercent === 100);
}

// Completed lessons divided by lessons, times 100, rounded, in that order. A lesson counts
// once however many rows it has.
export function overallProgress(lessons: readonly Pick<Lesson, 'id'>[], rows: readonly ProgressRow[], courseId: string): number {
  if (lessons.length === 0) return 0;
  const completedLessons = new Set<string>();
  for (const row of rows) {
    if (row.courseId === courseId && row.completionPercent === 100) completedLessons.add(row.lessonId);
  }
  const completed = lessons.filter((lesson) => completedLessons.has(lesson.id)).length;
  return roundHalfUp((completed / lessons.length) * 100);
}
