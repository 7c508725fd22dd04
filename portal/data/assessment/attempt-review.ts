// A stored attempt laid beside the course's questions as they are stored now: for each
// answered question, what the student chose and which choices are correct. Pure.
import type { Answer, AssessmentAnswer, Question } from '../store/schema';

export interface ReviewItem {
  questionId: string;
  // Absent when the course no longer has the question.
  question: string | undefined;
  // The chosen answer's text; null when none was chosen or the choice is no longer stored.
  chosen: string | null;
  correctAnswers: string[];
  // As the attempt was scored, so the review agrees with the score the student was given.
  correct: boolean;
}

export function attemptReview(stored: readonly AssessmentAnswer[], questions: readonly Question[], answers: readonly Answer[]): ReviewItem[] {
  const questionText = new Map(questions.map((question) => [question.id, question.text]));
  return stored.map(({ questionId, answerId, correct }) => ({
    questionId,
    question: questionText.get(questionId),
    chosen: answers.find((answer) => answer.id === answerId)?.text ?? null,
    correctAnswers: answers.filter((answer) => answer.questionId === questionId && answer.isCorrect).map((answer) => answer.text),
    correct,
  }));
}
