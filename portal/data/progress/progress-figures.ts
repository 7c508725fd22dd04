// The figures the views derive from progress records and assessment results. Pure: no
// storage, no DOM. Arithmetic is in double precision; "rounded" means to the nearest whole
// number with halves going up (12.5 gives 13).
import type { AssessmentResult, ProgressRecord } from '../store/schema';

type ProgressRow = Pick<ProgressRecord, 'id' | 'courseId' | 'lessonId' | 'completionPercent'>;
type ResultRow = Pick<AssessmentResult, 'courseId' | 'score'>;

export function roundHalfUp(value: number): number {
  return Math.round(value);
}

// The rows of one course: courseId exactly equal, so the number 5 never matches the text "5".
export function rowsOfCourse<Row extends { courseId: string }>(rows: readonly Row[], courseId: string): Row[] {
  return rows.filter((row) => row.courseId === courseId);
}

// A lesson is completed when the course has at least one row for it with completionPercent exactly 100.
export function isLessonCompleted(rows: readonly ProgressRow[], courseId: string, lessonId: string): boolean {
  return rows.some((row) => row.courseId === courseId && row.lessonId === lessonId && row.completionPercent === 100);
}

// How far the student is through a course, the one figure behind the course card's bar, the
// course page's "Overall progress" and the progress view's "Completion": the course's stored
// lessons that are completed, over all of them, times 100, rounded. A lesson counts once
// however many rows it has; rows of lessons no longer stored, and assessment rows, count
// for nothing. Undefined while none of the course's lessons is stored: there is nothing to
// be through yet, and a bar would only guess.
export function courseCompletion(lessonIds: readonly string[], rows: readonly ProgressRow[], courseId: string): number | undefined {
  const lessons = new Set(lessonIds);
  if (lessons.size === 0) return undefined;
  const completed = new Set<string>();
  for (const row of rows) {
    if (row.courseId === courseId && row.completionPercent === 100 && lessons.has(row.lessonId)) completed.add(row.lessonId);
  }
  return roundHalfUp((completed.size / lessons.size) * 100);
}

// The mean score of the course's assessment results, rounded; undefined without an attempt.
// Lesson records carry no score of their own, so they take no part.
export function averageScore(results: readonly ResultRow[], courseId: string): number | undefined {
  let count = 0;
  let sum = 0;
  for (const result of results) {
    if (result.courseId !== courseId) continue;
    count += 1;
    sum += result.score;
  }
  return count === 0 ? undefined : roundHalfUp(sum / count);
}

// One row per lesson of the course (the assessment counting as one), each the lesson's
// latest record, in the order the lessons were first recorded. Marking a lesson again
// replaces its figures instead of adding a line.
export function latestPerLesson<Row extends ProgressRow>(rows: readonly Row[], courseId: string): Row[] {
  const latest = new Map<string, Row>();
  for (const row of rows) {
    if (row.courseId !== courseId) continue;
    const shown = latest.get(row.lessonId);
    if (!shown || row.id > shown.id) latest.set(row.lessonId, row);
  }
  return [...latest.values()];
}
