import { useContext } from 'preact/hooks';
import { COURSE_LIST_STALE_TIME_MS, coursesQueryKey, loadCourseList } from '../../data/courses/course-list-query';
import { useAccount } from '../../data/session/account-context';
import { LocalStoreContext } from '../../data/store/page-store';
import { courseProgressPercent } from '../../data/progress/progress-figures';
import { useProgressTracker } from '../../data/progress/progress-tracker';
import { useQuery } from '../../data/query/use-query';
import { useOnlineStatus } from '../online/online-status';
import { CourseListContent } from './CourseListContent';

// The course list ("/courses"): one cached query for the courses, the live progress rows
// for the cards' bars, and the connection for the empty state's wording.
export function CourseListView() {
  const store = useContext(LocalStoreContext);
  const account = useAccount() ?? '';
  const { data, isLoading } = useQuery({
    queryKey: coursesQueryKey(account),
    queryFn: () => loadCourseList(store, account),
    staleTime: COURSE_LIST_STALE_TIME_MS,
    enabled: account !== '',
  });
  // All the account's rows, empty until first read, so every bar starts at 0 (no bar) and follows the rows.
  const { progress } = useProgressTracker();
  const online = useOnlineStatus();
  return (
    <CourseListContent
      courses={data}
      isLoading={isLoading}
      online={online}
      progressOf={(courseId) => courseProgressPercent(progress, courseId)}
    />
  );
}
