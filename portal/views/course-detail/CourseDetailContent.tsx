import { useId } from 'preact/hooks';
import { isDownloaded } from '../../course-downloaded';
import { Link } from '../router/Link';
import { assessmentPath, lessonPath, ROUTE_PATHS } from '../router/paths';
import { ProgressBar, ProgressBarRoom } from '../widgets/ProgressBar';
import { LessonList } from './LessonList';
import type { LessonRowLesson } from './LessonRow';
import { ConfirmStep } from './ConfirmStep';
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
  // The student's last opened lesson of the course, if it is still stored.
  continueAt?: { lessonId: string; title: string } | undefined;
  // "Uses 48 MB on this computer" once downloaded and counted.
  storageText?: string | null;
  // A download of this course runs on the page, started here or elsewhere, and its file n of m.
  running?: boolean;
  file?: { n: number; m: number } | null;
  onCancel?: () => void;
  asking?: 'remove' | 'room' | null;
  // The room the system still allows, for the question before a download that may not fit.
  freeText?: string;
  removeFailed?: boolean;
  onAskRemove?: () => void;
  onConfirm?: () => void;
  onDecline?: () => void;
}

function shown(value: string | number | null | undefined): string {
  return value === undefined || value === null ? '' : String(value);
}

// The course page as the student sees it, from plain values.
export function CourseDetailContent(props: CourseDetailContentProps) {
  const { courseId, course, lessons, online, percent, onDownload } = props;
  const busy = props.busy || props.running === true;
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
      ) : downloaded ? (
        // A big course's whole lesson list, which the figure needs, comes after its first rows.
        <ProgressBarRoom style={{ marginBottom: '1rem' }} />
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
            <button type="button" class="course-detail__button course-detail__button--outline dim-when-disabled" disabled={busy} onClick={props.onAskRemove}>
              Remove download
            </button>
            {props.continueAt ? (
              <Link to={lessonPath(courseId, props.continueAt.lessonId)} class="filled-button continue-link">
                Continue: {props.continueAt.title}
              </Link>
            ) : null}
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
      {props.asking === 'remove' ? (
        <ConfirmStep
          question="Remove this course's download from this computer?"
          detail="Your progress and results are kept, and work not yet sent to the school is kept and still sent at the next Sync. The lessons and their files can be downloaded again."
          confirm="Remove download"
          decline="Keep download"
          onConfirm={props.onConfirm!}
          onDecline={props.onDecline!}
        />
      ) : props.asking === 'room' ? (
        <ConfirmStep
          question="This course may not fit on this computer."
          detail={`Only ${props.freeText} of space is left for downloads. Files that do not fit are not kept, and their lessons need a connection.`}
          confirm="Download anyway"
          decline="Not now"
          onConfirm={props.onConfirm!}
          onDecline={props.onDecline!}
        />
      ) : null}
      {props.removeFailed ? (
        <p class="course-detail__unsaved" role="alert">
          The download could not be removed from this computer.
        </p>
      ) : null}
      {downloaded && props.storageText ? <p class="course-detail__storage">{props.storageText}</p> : null}
      {downloaded && props.unsavedMediaText ? (
        <p class="course-detail__unsaved" role="status">
          {props.unsavedMediaText}
        </p>
      ) : null}
      {busy ? (
        <div class="course-detail__download">
          <ProgressBar value={percent} label={'Downloading\u2026'} />
          <div class="course-detail__download-line">
            <span>{props.file ? `File ${props.file.n} of ${props.file.m}` : null}</span>
            {props.running ? (
              <button type="button" class="course-detail__button course-detail__button--outline" onClick={props.onCancel}>
                Cancel
              </button>
            ) : null}
          </div>
        </div>
      ) : null}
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
