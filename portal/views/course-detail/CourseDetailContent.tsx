import { useId } from 'preact/hooks';
import { isDownloaded } from '../../course-downloaded';
import { Link } from '../router/Link';
import { assessmentPath, ROUTE_PATHS } from '../router/paths';
import { ProgressBar } from '../widgets/ProgressBar';
import { LessonList } from './LessonList';
import type { LessonRowLesson } from './LessonRow';
import './course-detail.css';

// What the page shows of the course record.
export interface CourseDetailCourse {
  title: string;
  grade?: string | number | null;
  subject?: string | null;
  downloadedAt?: number | null;
}

export interface CourseDetailContentProps {
  courseId: string;
  // Absent while the course query has no result (loading, or no such record).
  course: CourseDetailCourse | undefined;
  lessons: readonly LessonRowLesson[];
  isCompleted: (lessonId: string) => boolean;
  // Absent while none of the course's lessons is stored.
  overallProgress: number | undefined;
  online: boolean;
  busy: boolean;
  percent: number;
  // The line about media files the last downloads could not keep; null for none.
  unsavedMediaText: string | null;
  onDownload: () => void;
}

function shown(value: string | number | null | undefined): string {
  return value === undefined || value === null ? '' : String(value);
}

// The course page as the student sees it, from plain values.
export function CourseDetailContent(props: CourseDetailContentProps) {
  const { courseId, course, lessons, online, busy, percent, onDownload } = props;
  const downloaded = isDownloaded(course);
  const disabled = !online || busy;
  const offlineHintId = useId();
  return (
    <div class="course-detail">
      <Link to={ROUTE_PATHS.courses} class="course-detail__back">
        {'\u2190 All courses'}
      </Link>
      <h2 class="course-detail__title">{course?.title ?? 'Course'}</h2>
      <p class="course-detail__meta">
        {shown(course?.grade)}
        {' \u00b7 '}
        {shown(course?.subject)}
      </p>
      {downloaded && props.overallProgress !== undefined ? (
        <ProgressBar value={props.overallProgress} label="Overall progress" style={{ marginBottom: '1rem' }} />
      ) : null}
      <div class="course-detail__actions">
        {downloaded ? (
          <>
            <button
              type="button"
              class="course-detail__button course-detail__button--outline dim-when-disabled"
              disabled={disabled}
              aria-describedby={online ? undefined : offlineHintId}
              onClick={onDownload}
            >
              Re-sync
            </button>
            <Link to={assessmentPath(courseId)} class="course-detail__button course-detail__button--filled">
              Start Assessment
            </Link>
            {/* Why "Re-sync" cannot be pressed, also for screen readers through the description. */}
            {online ? null : (
              <p class="course-detail__offline-hint" id={offlineHintId}>
                Re-sync needs a connection
              </p>
            )}
          </>
        ) : (
          <button type="button" class="course-detail__button course-detail__button--filled dim-when-disabled" disabled={disabled} onClick={onDownload}>
            {online ? 'Download Course' : 'Go online to download'}
          </button>
        )}
      </div>
      {downloaded && props.unsavedMediaText ? (
        <p class="course-detail__unsaved" role="status">
          {props.unsavedMediaText}
        </p>
      ) : null}
      {busy ? <ProgressBar value={percent} label={'Downloading\u2026'} style={{ marginBottom: '1rem' }} /> : null}
      {lessons.length > 0 ? (
        <section class="course-detail__lessons" aria-labelledby="course-detail-lessons">
          <h3 class="course-detail__lessons-heading" id="course-detail-lessons">
            Lessons
          </h3>
          <LessonList lessons={lessons} courseId={courseId} isCompleted={props.isCompleted} />
        </section>
      ) : downloaded ? (
        <p class="course-detail__empty">No lessons found for this course.</p>
      ) : null}
    </div>
  );
}
