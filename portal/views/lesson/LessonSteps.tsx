import { useLayoutEffect, useRef } from 'preact/hooks';
import { Link } from '../router/Link';
import { assessmentPath, lessonPath } from '../router/paths';

export interface LessonStep {
  id: string;
  title: string;
}

export interface LessonStepsProps {
  courseId: string;
  previous: LessonStep | undefined;
  next: LessonStep | undefined;
  // The last lesson of a course with questions leads on to the assessment.
  assessment: boolean;
  // Set once the student has just completed this lesson: the way on is offered at once.
  offerNext: boolean;
}

// The way from one lesson to its neighbours in course order, at the end of the lesson.
export function LessonSteps({ courseId, previous, next, assessment, offerNext }: LessonStepsProps) {
  const nav = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    if (offerNext) nav.current?.querySelector<HTMLElement>('.lesson-steps__next')?.focus();
  }, [offerNext]);
  const nextClass = `lesson-steps__link lesson-steps__next${offerNext ? ' lesson-steps__next--offered' : ''}`;
  if (!previous && !next && !assessment) return null;
  return (
    <nav class="lesson-steps" aria-label="Lessons" ref={nav}>
      {previous ? (
        <Link to={lessonPath(courseId, previous.id)} class="lesson-steps__link" rel="prev">
          <span class="lesson-steps__label">← Previous</span>
          <span class="lesson-steps__title">{previous.title}</span>
        </Link>
      ) : null}
      {next ? (
        <Link to={lessonPath(courseId, next.id)} class={nextClass} rel="next">
          <span class="lesson-steps__label">Next →</span>
          <span class="lesson-steps__title">{next.title}</span>
        </Link>
      ) : assessment ? (
        <Link to={assessmentPath(courseId)} class={nextClass}>
          <span class="lesson-steps__label">Start Assessment</span>
        </Link>
      ) : null}
    </nav>
  );
}
