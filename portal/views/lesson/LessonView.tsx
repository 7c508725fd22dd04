import { useContext } from 'preact/hooks';
import { recordProgress } from '../../data/progress/progress-tracker';
import { useQuery } from '../../data/query/use-query';
import { useAccount } from '../../data/session/account-context';
import { LocalStoreContext } from '../../data/store/page-store';
import type { Lesson } from '../../data/store/schema';
import { fireAndForget } from '../../fire-and-forget';
import { courseDetailPath } from '../router/paths';
import { DocumentViewer } from '../document-viewer/DocumentViewer';
import { MediaImage } from '../media/MediaImage';
import { Link } from '../router/Link';
import { mediaKindOf } from './media-kind';
import { MediaPlayer } from './MediaPlayer';
import { renderLessonContent } from './render-lesson-content';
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

// One lesson (/courses/:courseId/lessons/:lessonId), read from the local store by its id
// alone. Its text shows at once; each media element fills in as its source arrives.
export function LessonView({ courseId, lessonId }: { courseId: string; lessonId: string }) {
  const store = useContext(LocalStoreContext);
  const account = useAccount();
  const { data: lesson } = useQuery<Lesson | undefined>({
    queryKey: ['lesson', lessonId],
    queryFn: () => store.lessons.get(lessonId),
    enabled: lessonId !== '',
  });

  const markComplete = () => {
    if (!lesson || courseId === '' || !account) return;
    const record = {
      courseId,
      lessonId: lesson.id,
      subject: '',
      topic: lesson.title,
      completionPercent: 100,
      score: 100,
      completedAt: Date.now(),
    };
    fireAndForget(recordProgress(store, account, record), 'Recording the lesson as complete');
  };

  const content = lesson?.content ?? '';
  return (
    <div class="lesson-view">
      <Link to={courseDetailPath(courseId)} class="lesson-view__back">
        ← Back to course
      </Link>
      <h2 class="lesson-view__title">{lesson ? lesson.title : 'Lesson'}</h2>
      {content !== '' ? renderLessonContent(content) : null}
      {keyedUrls(lesson?.mediaUrls ?? []).map(([key, url]) => (
        <LessonMedia key={key} url={url} title={lesson ? lesson.title : 'Document'} />
      ))}
      <button type="button" class="lesson-view__complete" onClick={markComplete}>
        Mark as Complete
      </button>
    </div>
  );
}
