import { courseDetailPath } from '../router/paths';
import { Link } from '../router/Link';

export interface AssessmentFinishedProps {
  courseId: string;
  correct: number;
  questionCount: number;
  score: number;
}

export function AssessmentFinished({ courseId, correct, questionCount, score }: AssessmentFinishedProps) {
  return (
    <div class="assessment-finished">
      <div class="assessment-finished__card">
        <div class="assessment-finished__sign" aria-hidden="true">
          {'\u{1F389}'}
        </div>
        <h2 class="assessment-finished__title">Assessment Complete</h2>
        <p class="assessment-finished__count">
          {correct}
          {' / '}
          {questionCount}
          {' correct'}
        </p>
        <p class="assessment-finished__score">{score}%</p>
        <Link to={courseDetailPath(courseId)} class="assessment-finished__back focus-ring">
          Back to Course
        </Link>
      </div>
    </div>
  );
}
