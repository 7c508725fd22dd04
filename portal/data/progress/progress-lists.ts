// The three live lists of the progress view, all of the signed-in account: the courses it
// downloaded, its progress records (through ProgressTracker) and its assessment results, each
// empty until first read. Other accounts' rows are not read.
import { downloadedCoursesQuery } from '../courses/account-courses';
import { useAccount } from '../session/account-context';
import type { LiveQueryFunction } from '../store/live-query';
import type { AssessmentResult, Course, ProgressRecord } from '../store/schema';
import { useLiveQuery } from '../store/use-live-query';
import { useProgressTracker } from './progress-tracker';

export function accountResultsQuery(account: string): LiveQueryFunction<AssessmentResult[]> {
  return (reader) => reader.assessments.where('owner').equals(account).toArray();
}

export interface ProgressLists {
  courses: Course[];
  progress: ProgressRecord[];
  results: AssessmentResult[];
}

const NONE: never[] = [];

export function useProgressLists(): ProgressLists {
  const account = useAccount();
  const courses = useLiveQuery(account ? downloadedCoursesQuery(account) : () => NONE, [account]).result ?? NONE;
  const { progress } = useProgressTracker();
  const results = useLiveQuery(account ? accountResultsQuery(account) : () => NONE, [account]).result ?? NONE;
  return { courses, progress, results };
}
