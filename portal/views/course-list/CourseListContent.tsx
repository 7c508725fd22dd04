import { CourseCard, type CourseCardCourse } from './CourseCard';
import './course-list.css';

export interface CourseListContentProps {
  // Absent while there is no result (still loading, or the query failed).
  courses: readonly CourseCardCourse[] | undefined;
  isLoading: boolean;
  online: boolean;
  // True when the server's list could not be had and no course is stored to show instead.
  serverUnreachable: boolean;
  onTryAgain: () => void;
  isDownloaded: (courseId: string) => boolean;
  // Absent while none of the course's lessons is stored.
  progressOf: (courseId: string) => number | undefined;
  // What the downloads take and what the system still allows; null where it cannot tell.
  storageText?: string | null;
  // The figure of the course's running download; undefined when none runs.
  downloadingOf?: (courseId: string) => number | undefined;
  continueAt?: (courseId: string) => { lessonId: string; title: string } | undefined;
}

const PLACEHOLDER_COUNT = 6;

function Placeholders() {
  return (
    <div class="course-grid" aria-busy="true">
      {Array.from({ length: PLACEHOLDER_COUNT }, (_, index) => (
        <div key={index} class="course-list__placeholder pulse" />
      ))}
    </div>
  );
}

// What to say when there is nothing to show depends on the connection, not on where the
// (empty) list came from.
function EmptyState({ online }: { online: boolean }) {
  return (
    <div class="course-list__empty">
      <span class="course-list__empty-sign" aria-hidden="true">
        {'\u{1F4DA}'}
      </span>
      {online ? (
        <>
          <p class="course-list__empty-title">No courses found.</p>
          <p class="course-list__empty-text">Your account has no courses assigned yet.</p>
        </>
      ) : (
        <>
          <p class="course-list__empty-title">No downloaded courses.</p>
          <p class="course-list__empty-text">
            Connect to the internet and tap <strong>Sync</strong> to download your courses for offline use.
          </p>
        </>
      )}
    </div>
  );
}

// Online, yet the list could not be had: saying "no courses assigned" would be untrue.
function ServerUnreachable({ onTryAgain }: { onTryAgain: () => void }) {
  return (
    <div class="course-list__empty">
      <span class="course-list__empty-sign" aria-hidden="true">
        {'\u{1F4E1}'}
      </span>
      <div role="alert" class="course-list__empty-message">
        <p class="course-list__empty-title">The school's server could not be reached.</p>
        <p class="course-list__empty-text">Your courses will show here once it answers.</p>
      </div>
      <button type="button" class="outline-button course-list__try-again" onClick={onTryAgain}>
        Try again
      </button>
    </div>
  );
}

// The course list's page content for each state: placeholders, the cards, or the empty state.
export function CourseListContent(props: CourseListContentProps) {
  const { courses, isLoading, online, isDownloaded, progressOf } = props;
  if (isLoading) return <Placeholders />;
  if (!courses || courses.length === 0) {
    return online && props.serverUnreachable ? <ServerUnreachable onTryAgain={props.onTryAgain} /> : <EmptyState online={online} />;
  }
  return (
    <section aria-labelledby="course-list-heading">
      <h2 class="course-list__heading" id="course-list-heading">
        Available Courses
      </h2>
      {props.storageText ? <p class="course-list__storage">{props.storageText}</p> : null}
      <div class="course-grid">
        {courses.map((course) => (
          <CourseCard
            key={course.id}
            course={course}
            downloaded={isDownloaded(course.id)}
            progressPercent={progressOf(course.id)}
            continueAt={props.continueAt?.(course.id)}
            downloading={props.downloadingOf?.(course.id)}
          />
        ))}
      </div>
    </section>
  );
}
