import { useLayoutEffect, useRef } from 'preact/hooks';
import { courseDetailPath } from '../router/paths';
import { Link } from '../router/Link';
import { AttemptReview, type AttemptReviewItem } from './AttemptReview';

export interface AssessmentFinishedProps {
  courseId: string;
  correct: number;
  questionCount: number;
  score: number;
  review: readonly AttemptReviewItem[];
}

// Shown only when an attempt has just been finished: focus moves from the "Finish" button,
// which is gone, to the heading, so the result is read out and Tab reaches "Back to Course".
export function AssessmentFinished({ courseId, correct, questionCount, score, review }: AssessmentFinishedProps) {
  const heading = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => heading.current?.focus(), []);
  return (
    <div class="assessment-finished">
      <div class="assessment-finished__card">
        <div class="assessment-finished__sign" aria-hidden="true">
          {'\u{1F389}'}
        </div>
        <h2 class="assessment-finished__title" tabIndex={-1} ref={heading}>
          Assessment Complete
        </h2>
        <p class="assessment-finished__count">
          {correct}
          {' / '}
          {questionCount}
          {' correct'}
        </p>
        <p class="assessment-finished__score">{score}%</p>
        <Link to={courseDetailPath(courseId)} class="filled-button assessment-finished__back">
          Back to Course
        </Link>
      </div>
      <AttemptReview items={review} />
    </div>
  );
}
