import { useAssessmentContent } from '../../data/assessment/assessment-content';
import { attemptReview } from '../../data/assessment/attempt-review';
import type { AssessmentAnswer } from '../../data/store/schema';
import { AttemptReview } from '../assessment/AttemptReview';
import '../assessment/assessment.css';

// The review of a stored attempt, against the course's questions as they are stored now.
export function ResultReview({ courseId, answers: stored }: { courseId: string; answers: readonly AssessmentAnswer[] }) {
  const { questions, answers } = useAssessmentContent(courseId);
  return <AttemptReview items={attemptReview(stored, questions, answers)} />;
}
