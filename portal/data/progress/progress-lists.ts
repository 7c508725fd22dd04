// The three live lists of the progress view: every course, every progress record (through
// ProgressTracker) and every assessment result, each empty until first read.
import type { LiveQueryFunction } from '../store/live-query';
import type { AssessmentResult, Course, ProgressRecord } from '../store/schema';
import { useLiveQuery } from '../store/use-live-query';
import { useProgressTracker } from './progress-tracker';

export const allCoursesQuery: LiveQueryFunction<Course[]> = (reader) => reader.courses.toArray();
export const allResultsQuery: LiveQueryFunction<AssessmentResult[]> = (reader) => reader.assessments.toArray();

export interface ProgressLists {
  courses: Course[];
  progress: ProgressRecord[];
  results: AssessmentResult[];
}

const NONE: never[] = [];

export function useProgressLists(): ProgressLists {
  const courses = useLiveQuery(allCoursesQuery, []).result ?? NONE;
  const { progress } = useProgressTracker();
  const results = useLiveQuery(allResultsQuery, []).result ?? NONE;
  return { courses, progress, results };
}
