import { useState } from 'preact/hooks';
import { Link } from '../router/Link';
import { courseDetailPath, lessonPath } from '../router/paths';
import { ProgressBar } from '../widgets/ProgressBar';

// What a card shows of a course: the stored row or the server's list item alike.
export interface CourseCardCourse {
  id: string;
  title: string;
  description?: string;
  grade?: string | number | null;
  subject?: string | null;
  thumbnailUrl?: string;
}

export interface CourseCardProps {
  course: CourseCardCourse;
  // Whether the signed-in student downloaded the course.
  downloaded?: boolean;
  progressPercent?: number;
  // The student's last opened lesson of the course, offered as the way back in.
  continueAt?: { lessonId: string; title: string };
  // The figure of a download of the course running now.
  downloading?: number | undefined;
}

function shown(value: string | number | null | undefined): string {
  return value === undefined || value === null ? '' : String(value);
}

// One course in the list: the whole card is a link to the course's page.
export function CourseCard({ course, downloaded = false, progressPercent, continueAt, downloading }: CourseCardProps) {
  const { thumbnailUrl, description } = course;
  // The address whose image failed to load (offline, gone from the server). Such a card is
  // laid out as one without a cover instead of showing a broken-image frame; another
  // address gets its own chance.
  const [failedCover, setFailedCover] = useState<string | null>(null);
  const hasCover = typeof thumbnailUrl === 'string' && thumbnailUrl !== '' && thumbnailUrl !== failedCover;
  // "Continue" stands beside the card, not in it: a link cannot hold another link.
  return (
    <div class="course-card-cell">
      <Link to={courseDetailPath(course.id)} class="course-card responsive-transition">
        {/* Loaded from its address as given: cover images are neither resolved nor cached. */}
        {hasCover ? <img class="course-card__thumbnail" src={thumbnailUrl} alt="" onError={() => setFailedCover(thumbnailUrl)} /> : null}
        <p class="course-card__meta">
          {shown(course.grade)}
          {' \u00b7 '}
          {shown(course.subject)}
        </p>
        <h3 class="course-card__title">{course.title}</h3>
        {typeof description === 'string' && description !== '' ? <p class="course-card__description">{description}</p> : null}
        {downloaded ? <span class="course-card__badge">Downloaded</span> : null}
        {downloading !== undefined ? <ProgressBar value={downloading} label={'Downloading\u2026'} style={{ marginTop: '0.75rem' }} /> : null}
        {progressPercent !== undefined && progressPercent > 0 ? (
          <ProgressBar value={progressPercent} label="Progress" style={{ marginTop: '0.75rem' }} />
        ) : null}
      </Link>
      {continueAt ? (
        <Link to={lessonPath(course.id, continueAt.lessonId)} class="filled-button continue-link">
          Continue: {continueAt.title}
        </Link>
      ) : null}
    </div>
  );
}
