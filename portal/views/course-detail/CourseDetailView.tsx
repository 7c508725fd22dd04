import { useContext, useMemo, useState } from 'preact/hooks';
import { QueryCacheContext } from '../../data/query/query-cache-provider';
import { downloadedCourseBytes, storageSize } from '../../data/removal/course-storage';
import { removeCourseDownload } from '../../data/removal/remove-download';
import { LOW_ROOM_BYTES, useStorageRoom } from '../../data/removal/storage-estimate';
import { useLiveQuery } from '../../data/store/use-live-query';
import { courseQueryKey, firstLessonsQueryKey, lessonsQueryKey, loadCourse, loadFirstLessons, loadLessons } from '../../data/courses/course-detail-queries';
import { downloadCourse } from '../../data/download/course-downloader';
import { pageDownloads } from '../../data/download/running-downloads';
import { useDownloadProgress } from '../../data/download/download-progress-store';
import { unsavedMediaText } from '../../data/download/unsaved-media';
import { courseCompletion, isLessonCompleted } from '../../data/progress/progress-figures';
import { useProgressTracker } from '../../data/progress/progress-tracker';
import { useQuery } from '../../data/query/use-query';
import { useAccount } from '../../data/session/account-context';
import type { Lesson } from '../../data/store/schema';
import { LocalStoreContext } from '../../data/store/page-store';
import { useSyncStatusStore } from '../../data/sync/sync-status-store';
import { isDownloaded } from '../../course-downloaded';
import { fireAndForget } from '../../fire-and-forget';
import { useOnlineStatus } from '../online/online-status';
import { CourseDetailContent } from './CourseDetailContent';
import { runDownloadAction } from './download-action';
import { useUnsavedMediaCount } from './use-unsaved-media';
import { useContinueAt } from '../../data/last-opened/use-continue-at';

const NO_LESSONS: Lesson[] = [];

export interface CourseDetailViewProps {
  courseId: string;
  // The download to run; the page's own unless a test gives another.
  download?: typeof downloadCourse;
}

// The page of one course (/courses/:courseId): the course and its lessons from the local
// store through the query cache, completion from the live progress rows, and the download.
export function CourseDetailView({ courseId, download = downloadCourse }: CourseDetailViewProps) {
  const store = useContext(LocalStoreContext);
  const status = useSyncStatusStore();
  const online = useOnlineStatus();
  const [busy, setBusy] = useState(false);
  // The bar follows the page-wide progress of this course's download.
  const progress = useDownloadProgress(courseId);
  // Bumped after each download from this page, so the unsaved-files line is counted again.
  const [downloads, setDownloads] = useState(0);

  const account = useAccount() ?? '';
  const enabled = courseId !== '';
  const course = useQuery({ queryKey: courseQueryKey(account, courseId), queryFn: () => loadCourse(store, account, courseId), enabled: enabled && account !== '' });
  const queryCache = useContext(QueryCacheContext);
  // The first rows come first, unless the whole list is already at hand (a page seen before);
  // the figures wait for the whole list. The whole list is read once the first rows have
  // been: read at the same time, a course of thousands of lessons is read ahead of them.
  const wholeList = { queryKey: lessonsQueryKey(courseId), queryFn: () => loadLessons(store, courseId) };
  const wholeListKept = queryCache?.getState(wholeList, true).data !== undefined;
  const firstLessons = useQuery({ queryKey: firstLessonsQueryKey(courseId), queryFn: () => loadFirstLessons(store, courseId), enabled: enabled && !wholeListKept });
  const firstRowsRead = firstLessons.data !== undefined || firstLessons.error !== undefined;
  const lessons = useQuery({ ...wholeList, enabled: enabled && (wholeListKept || firstRowsRead) });
  const { progress: completions } = useProgressTracker(courseId);

  const lessonList = lessons.data ?? firstLessons.data ?? NO_LESSONS;
  // Looked up once per lesson: a course of thousands of lessons would otherwise go through
  // every progress record for each of them.
  const completed = useMemo(() => new Set(completions.filter((row) => isLessonCompleted([row], courseId, row.lessonId)).map((row) => row.lessonId)), [completions, courseId]);
  const downloaded = isDownloaded(course.data);
  const unsaved = useUnsavedMediaCount(courseId, downloaded, downloads);
  const continueAt = useContinueAt().get(courseId);
  // What the student is being asked before a removal or a download that may not fit.
  const [asking, setAsking] = useState<'remove' | 'room' | null>(null);
  const [removeFailed, setRemoveFailed] = useState(false);
  const room = useStorageRoom(downloads);
  const used = useLiveQuery((reader) => (downloaded ? downloadedCourseBytes(reader, account, courseId) : undefined), [account, courseId, downloaded]).result;

  const removeDownload = () => {
    setAsking(null);
    setRemoveFailed(false);
    fireAndForget(
      removeCourseDownload(store, account, courseId)
        .then(async () => {
          // The assessment must not offer the questions just removed from its cache.
          queryCache?.invalidate((key) => key[1] === courseId && (key[0] === 'questions' || key[0] === 'answers-for-course'));
          await course.refetch();
          await lessons.refetch();
        })
        .catch((error: unknown) => {
          setRemoveFailed(true);
          throw error;
        })
        .finally(() => setDownloads((count) => count + 1)),
      'removing the course download',
    );
  };

  const startDownload = (checked = false) => {
    // The press handler checks again: the button may be pressed in the moment it turns disabled.
    if (busy) return;
    setAsking(null);
    if (!checked && !downloaded && room && room.free < LOW_ROOM_BYTES) {
      setAsking('room');
      return;
    }
    fireAndForget(
      runDownloadAction({
        courseId,
        online,
        status,
        download,
        setBusy,
        refetchCourse: course.refetch,
        refetchLessons: lessons.refetch,
      }).finally(() => setDownloads((count) => count + 1)),
      'the course download',
    );
  };

  return (
    <CourseDetailContent
      courseId={courseId}
      course={course.data}
      lessons={lessonList}
      isCompleted={(lessonId) => completed.has(lessonId)}
      overallProgress={lessons.data ? courseCompletion(lessons.data.map((lesson) => lesson.id), completions, courseId) : undefined}
      online={online}
      busy={busy}
      percent={progress?.figure ?? 0}
      unsavedMediaText={unsavedMediaText(unsaved)}
      onDownload={() => startDownload()}
      running={progress?.state === 'running'}
      file={progress?.state === 'running' ? progress.file : null}
      onCancel={() => pageDownloads.cancel(courseId)}
      continueAt={continueAt}
      storageText={downloaded && used !== undefined ? `Uses ${storageSize(used)} on this computer` : null}
      asking={asking}
      freeText={room ? storageSize(room.free) : ''}
      removeFailed={removeFailed}
      onAskRemove={() => setAsking('remove')}
      onConfirm={() => (asking === 'remove' ? removeDownload() : startDownload(true))}
      onDecline={() => setAsking(null)}
    />
  );
}
