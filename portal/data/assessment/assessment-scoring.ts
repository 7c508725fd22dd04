// The figures of one assessment attempt and the records it leaves behind. Pure: no storage,
// no DOM. Percentages are rounded to the nearest whole number with halves going up.
import type { NewProgressRecord } from '../progress/progress-tracker';
import { roundHalfUp } from '../progress/progress-figures';
import type { Answer, AssessmentResult, Question } from '../store/schema';

// Question id to the id of the chosen answer.
export type Choices = ReadonlyMap<string, string>;

export type NewAssessmentResult = Omit<AssessmentResult, 'id' | 'owner'>;

// The answer a choice names, looked up among the loaded choices of the course only.
function chosenAnswer(answers: readonly Answer[], choices: Choices, questionId: string): Answer | undefined {
  const answerId = choices.get(questionId);
  if (answerId === undefined) return undefined;
  return answers.find((answer) => answer.id === answerId);
}

export function correctCount(questions: readonly Pick<Question, 'id'>[], answers: readonly Answer[], choices: Choices): number {
  let correct = 0;
  for (const question of questions) if (chosenAnswer(answers, choices, question.id)?.isCorrect === true) correct += 1;
  return correct;
}

// Correct answers divided by questions, times 100, rounded: 2 of 3 gives 67, 1 of 8 gives 13.
export function attemptScore(correct: number, questionCount: number): number {
  if (questionCount === 0) return 0;
  return roundHalfUp((correct / questionCount) * 100);
}

// The header's figure: how far through the questions the student is, as a percentage.
export function questionPositionPercent(index: number, questionCount: number): number {
  if (questionCount === 0) return 0;
  return roundHalfUp(((index + 1) / questionCount) * 100);
}

export interface FinishedAttempt {
  result: NewAssessmentResult;
  completion: NewProgressRecord;
}

// The stored result (one answer per question, in question order) and the matching
// assessment-completion record, both stamped with the time the attempt was finished.
export function finishedAttempt(
  courseId: string,
  questions: readonly Pick<Question, 'id'>[],
  answers: readonly Answer[],
  choices: Choices,
  now: () => number,
): FinishedAttempt {
  const score = attemptScore(correctCount(questions, answers, choices), questions.length);
  const result: NewAssessmentResult = {
    courseId,
    assessmentId: `${courseId}-${now()}`,
    answers: questions.map((question) => ({
      questionId: question.id,
      answerId: choices.get(question.id) ?? '',
      correct: chosenAnswer(answers, choices, question.id)?.isCorrect === true,
    })),
    score,
    completedAt: now(),
    synced: 0,
  };
  const completion: NewProgressRecord = {
    courseId,
    lessonId: 'assessment',
    subject: '',
    topic: 'Assessment',
    completionPercent: 100,
    score,
    completedAt: now(),
  };
  return { result, completion };
}
