import { useContext, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { isLessonCompleted } from '../../data/progress/progress-figures';
import { useProgressTracker } from '../../data/progress/progress-tracker';
import { useQuery } from '../../data/query/use-query';
import { useAccount } from '../../data/session/account-context';
import { lessonsQueryKey, loadLessons } from '../../data/courses/course-detail-queries';
import { rememberLastOpened } from '../../data/last-opened/last-opened';
import { loadQuestions, questionsQueryKey } from '../../data/assessment/assessment-content';
import { LocalStoreContext } from '../../data/store/page-store';
import type { Lesson } from '../../data/store/schema';
import { fireAndForget } from '../../fire-and-forget';
import { CheckCircleIcon } from '../icons';
import { courseDetailPath } from '../router/paths';
import { DocumentViewer } from '../document-viewer/DocumentViewer';
import { MediaImage } from '../media/MediaImage';
import { Link } from '../router/Link';
import { mediaKindOf } from './media-kind';
import { MediaPlayer } from './MediaPlayer';
import { renderLessonContent } from './render-lesson-content';
import { LessonSteps } from './LessonSteps';
import './lesson.css';

const DOCUMENT_GAP = { marginBottom: '1.5rem' };
const PLAYER_GAP = { marginBottom: '1rem' };

// Keys that tie each element to its URL: the same URL twice gets two elements, and an
// element keeps its state while its URL stays in the list.
function keyedUrls(urls: readonly string[]): [key: string, url: string][] {
  const seen = new Map<string, number>();
  return urls.map((url) => {
    const occurrence = seen.get(url) ?? 0;
    seen.set(url, occurrence + 1);
    return [`${occurrence}\u0000${url}`, url];
  });
}

function LessonMedia({ url, title }: { url: string; title: string }) {
  switch (mediaKindOf(url)) {
    case 'pdf':
      return <DocumentViewer url={url} title={title} style={DOCUMENT_GAP} />;
    case 'video':
      return <MediaPlayer url={url} type="video" style={PLAYER_GAP} />;
    case 'audio':
      return <MediaPlayer url={url} type="audio" style={PLAYER_GAP} />;
    case 'image':
      return <MediaImage url={url} class="lesson-view__image" />;
  }
}

// The parts of a stored lesson that can be shown: a text content and the addresses among its
// media. A piece of another kind (a number, an object, null) is left out rather than
// taking the whole lesson down with it.
function usableContent(lesson: Lesson | undefined): string {
  const content: unknown = lesson?.content;
  return typeof content === 'string' ? content : '';
}

function usableMediaUrls(lesson: Lesson | undefined): string[] {
  const urls: unknown = lesson?.mediaUrls;
  return Array.isArray(urls) ? urls.filter((url): url is string => typeof url === 'string' && url !== '') : [];
}

type Recording = 'idle' | 'saving' | 'failed';

// "Mark as Complete", and once the lesson is completed the state that says so. A completed
// lesson is not recorded again: a second press would only send the same news twice.
function CompleteButton({ completed, recording, onPress }: { completed: boolean; recording: Recording; onPress: () => void }) {
  if (completed) {
    // Still a button, so that focus stays where the student pressed; it adds nothing.
    return (
      <button type="button" class="lesson-view__complete lesson-view__complete--done" aria-disabled="true">
        <CheckCircleIcon class="lesson-view__complete-icon" />
        Completed
      </button>
    );
  }
  return (
    <>
      <button type="button" class="lesson-view__complete" aria-disabled={recording === 'saving' ? 'true' : undefined} onClick={onPress}>
        Mark as Complete
      </button>
      {recording === 'failed' ? (
        <p class="lesson-view__complete-failed" role="alert">
          Your progress could not be saved on this computer. Press "Mark as Complete" to try again.
        </p>
      ) : null}
    </>
  );
}

// One lesson (/courses/:courseId/lessons/:lessonId), read from the local store by its id
// alone. Its text shows at once; each media element fills in as its source arrives.
export function LessonView({ courseId, lessonId }: { courseId: string; lessonId: string }) {
  const store = useContext(LocalStoreContext);
  const { data: lesson } = useQuery<Lesson | undefined>({
    queryKey: ['lesson', lessonId],
    queryFn: () => store.lessons.get(lessonId),
    enabled: lessonId !== '',
  });
  // The course's lessons in order, the same cached list the course page shows.
  const { data: lessons } = useQuery({ queryKey: lessonsQueryKey(courseId), queryFn: () => loadLessons(store, courseId), enabled: courseId !== '' });
  const position = lessons?.findIndex((each) => each.id === lessonId) ?? -1;
  const isLast = lessons !== undefined && position >= 0 && position === lessons.length - 1;
  // Asked only on the last lesson, whether the assessment follows it.
  const { data: questions } = useQuery({ queryKey: questionsQueryKey(courseId), queryFn: () => loadQuestions(store, courseId), enabled: isLast });
  const { progress, recordProgress } = useProgressTracker(courseId);
  const account = useAccount();
  const [recording, setRecording] = useState<Recording>('idle');
  // A second press before the page has drawn the first one's effect must not record twice.
  const saving = useRef(false);
  // Set once this page's own record is stored, before the live rows have been read again.
  const [recorded, setRecorded] = useState(false);
  const lessonFound = lesson !== undefined;
  // Run as the lesson is drawn, not after the next paint: a lesson left before that paint
  // would never be remembered (a view removed by then drops its later effects).
  useLayoutEffect(() => {
    if (lessonFound && account && courseId !== '') fireAndForget(rememberLastOpened(store, account, courseId, lessonId), 'remembering the lesson opened');
  }, [lessonFound, account, courseId, lessonId, store]);
  const completed = lesson !== undefined && courseId !== '' && (recorded || isLessonCompleted(progress, courseId, lesson.id));

  const markComplete = () => {
    if (!lesson || courseId === '' || !account || completed || saving.current) return;
    const record = {
      courseId,
      lessonId: lesson.id,
      subject: '',
      topic: lesson.title,
      completionPercent: 100,
      score: 100,
      completedAt: Date.now(),
    };
    saving.current = true;
    setRecording('saving');
    fireAndForget(
      recordProgress(record).then(
        () => {
          saving.current = false;
          setRecorded(true);
          setRecording('idle');
        },
        (failure: unknown) => {
          saving.current = false;
          setRecording('failed');
          throw failure;
        },
      ),
      'Recording the lesson as complete',
    );
  };

  const content = usableContent(lesson);
  return (
    <div class="lesson-view">
      <Link to={courseDetailPath(courseId)} class="lesson-view__back">
        ← Back to course
      </Link>
      <h2 class="lesson-view__title">{lesson ? lesson.title : 'Lesson'}</h2>
      {content !== '' ? renderLessonContent(content) : null}
      {keyedUrls(usableMediaUrls(lesson)).map(([key, url]) => (
        <LessonMedia key={key} url={url} title={lesson ? lesson.title : 'Document'} />
      ))}
      <CompleteButton completed={completed} recording={recording} onPress={markComplete} />
      {position >= 0 ? (
        <LessonSteps
          courseId={courseId}
          previous={lessons![position - 1]}
          next={lessons![position + 1]}
          assessment={isLast && (questions?.length ?? 0) > 0}
          offerNext={recorded}
        />
      ) : null}
    </div>
  );
}
