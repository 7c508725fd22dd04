// The live lists of the progress view, all of the signed-in account: the courses it
// downloaded, its progress records (through ProgressTracker) and its assessment results, and
// the ids of those courses' stored lessons, each empty until first read. Other accounts'
// rows are not read.
import { downloadedCoursesQuery } from '../courses/account-courses';
import { useAccount } from '../session/account-context';
import type { LiveQueryFunction } from '../store/live-query';
import type { AssessmentResult, Course, ProgressRecord } from '../store/schema';
import { useLiveQuery } from '../store/use-live-query';
import { progressQuery } from './progress-tracker';
import { storedLessonIdsQuery, type LessonIdsByCourse } from './stored-lesson-ids';

export function accountResultsQuery(account: string): LiveQueryFunction<AssessmentResult[]> {
  return (reader) => reader.assessments.where('owner').equals(account).toArray();
}

interface DownloadedCourses {
  courses: Course[];
  lessonIdsByCourse: LessonIdsByCourse;
}

// The courses together with their lessons, in one read, so that a course never shows for a
// moment as one without lessons.
export function downloadedCoursesWithLessonsQuery(account: string): LiveQueryFunction<DownloadedCourses> {
  return async (reader) => {
    const courses = await downloadedCoursesQuery(account)(reader);
    const lessonIdsByCourse = await storedLessonIdsQuery(courses.map((course) => course.id))(reader);
    return { courses, lessonIdsByCourse };
  };
}

export interface ProgressLists {
  // False until every list has been read once: drawing each as it arrives would draw the
  // page up to three times over.
  ready: boolean;
  courses: Course[];
  progress: ProgressRecord[];
  results: AssessmentResult[];
  lessonIdsByCourse: LessonIdsByCourse;
}

const NONE: never[] = [];
const NO_COURSES: DownloadedCourses = { courses: NONE, lessonIdsByCourse: new Map() };

export function useProgressLists(): ProgressLists {
  const account = useAccount();
  const downloaded = useLiveQuery(account ? downloadedCoursesWithLessonsQuery(account) : () => NO_COURSES, [account]).result;
  const progress = useLiveQuery(account ? progressQuery(account) : () => NONE, [account]).result;
  const results = useLiveQuery(account ? accountResultsQuery(account) : () => NONE, [account]).result;
  const { courses, lessonIdsByCourse } = downloaded ?? NO_COURSES;
  return {
    ready: downloaded !== undefined && progress !== undefined && results !== undefined,
    courses,
    progress: progress ?? NONE,
    results: results ?? NONE,
    lessonIdsByCourse,
  };
}
