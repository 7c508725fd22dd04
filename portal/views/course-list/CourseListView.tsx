import { useContext, useEffect, useRef, useState } from 'preact/hooks';
import { useDownloadProgressStore } from '../../data/download/download-progress-store';
import { COURSE_LIST_STALE_TIME_MS, coursesQueryKey, loadCourseList } from '../../data/courses/course-list-query';
import { useDownloadedCourseIds } from '../../data/courses/downloaded-course-ids';
import { useContinueAt } from '../../data/last-opened/use-continue-at';
import { storageSize } from '../../data/removal/course-storage';
import { useStorageRoom } from '../../data/removal/storage-estimate';
import { useAccount } from '../../data/session/account-context';
import { LocalStoreContext } from '../../data/store/page-store';
import { courseCompletion } from '../../data/progress/progress-figures';
import { useProgressTracker } from '../../data/progress/progress-tracker';
import { useStoredLessonIds } from '../../data/progress/stored-lesson-ids';
import { useQuery } from '../../data/query/use-query';
import { fireAndForget } from '../../fire-and-forget';
import { useOnlineStatus } from '../online/online-status';
import { CourseListContent } from './CourseListContent';

const NO_IDS: readonly string[] = [];

// The course list ("/courses"): one cached query for the courses; live, the account's
// downloads for the badges and its progress rows with the courses' stored lessons for the
// bars; and the connection for the empty state's wording.
export function CourseListView() {
  const store = useContext(LocalStoreContext);
  const account = useAccount() ?? '';
  const { data, isLoading, refetch } = useQuery({
    queryKey: coursesQueryKey(account),
    queryFn: () => loadCourseList(store, account),
    staleTime: COURSE_LIST_STALE_TIME_MS,
    enabled: account !== '',
  });
  // All the account's rows, empty until first read, so every bar starts absent and follows the rows.
  const { progress } = useProgressTracker();
  const downloaded = useDownloadedCourseIds();
  const lessonIds = useStoredLessonIds(data?.map((course) => course.id) ?? []);
  const continueAt = useContinueAt();
  const room = useStorageRoom();
  // Downloads running on the page, whichever view started them, drawn on their cards.
  const downloads = useDownloadProgressStore();
  const [, redraw] = useState(0);
  useEffect(() => downloads.subscribe(() => redraw((count) => count + 1)), [downloads]);
  const online = useOnlineStatus();
  // A list that could not be had offline is asked for again as soon as the connection is
  // back, rather than telling an online student the server could not be reached.
  const unreachable = data?.serverUnreachable === true;
  const wasOnline = useRef(online);
  useEffect(() => {
    const cameBack = online && !wasOnline.current;
    wasOnline.current = online;
    if (cameBack && unreachable) fireAndForget(refetch(), 'asking the server for the course list again');
  }, [online, unreachable, refetch]);
  return (
    <CourseListContent
      courses={data}
      isLoading={isLoading}
      online={online}
      serverUnreachable={unreachable}
      onTryAgain={() => fireAndForget(refetch(), 'asking the server for the course list again')}
      isDownloaded={(courseId) => downloaded.has(courseId)}
      continueAt={(courseId) => continueAt.get(courseId)}
      downloadingOf={(courseId) => {
        const record = downloads.read(courseId);
        return record?.state === 'running' ? record.figure : undefined;
      }}
      storageText={room ? `Uses ${storageSize(room.used)} on this computer, ${storageSize(room.free)} more can be stored` : null}
      progressOf={(courseId) => courseCompletion(lessonIds.get(courseId) ?? NO_IDS, progress, courseId)}
    />
  );
}
