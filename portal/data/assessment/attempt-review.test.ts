import { describe, expect, test } from 'vitest';
import type { Answer, AssessmentAnswer, Question } from '../store/schema';
import { attemptReview } from './attempt-review';

const questions: Question[] = [
  { id: 'q1', courseId: 'c', text: 'Two halves make?' },
  { id: 'q2', courseId: 'c', text: 'Which are even?' },
];
const answers: Answer[] = [
  { id: 'a1', questionId: 'q1', text: 'One whole', isCorrect: true },
  { id: 'a2', questionId: 'q1', text: 'A quarter', isCorrect: false },
  { id: 'a3', questionId: 'q2', text: '2', isCorrect: true },
  { id: 'a4', questionId: 'q2', text: '4', isCorrect: true },
];

describe('attemptReview', () => {
  test.each<[string, AssessmentAnswer, object]>([
    ['a right choice', { questionId: 'q1', answerId: 'a1', correct: true }, { question: 'Two halves make?', chosen: 'One whole', correctAnswers: ['One whole'], correct: true }],
    ['a wrong choice shows the correct one', { questionId: 'q1', answerId: 'a2', correct: false }, { chosen: 'A quarter', correctAnswers: ['One whole'], correct: false }],
    ['several correct choices are all named', { questionId: 'q2', answerId: 'a3', correct: true }, { correctAnswers: ['2', '4'] }],
    ['no choice recorded', { questionId: 'q1', answerId: '', correct: false }, { chosen: null, correct: false }],
    ['a choice no longer stored', { questionId: 'q1', answerId: 'gone', correct: true }, { chosen: null, correct: true }],
    // The stored correctness stands, even for a question the course has dropped.
    ['a question the course no longer has', { questionId: 'q9', answerId: 'a9', correct: true }, { question: undefined, chosen: null, correctAnswers: [], correct: true }],
  ])('%s', (_name, stored, expected) => {
    expect(attemptReview([stored], questions, answers)).toEqual([expect.objectContaining({ questionId: stored.questionId, ...expected })]);
  });

  test('keeps the attempt\'s order, not the course\'s', () => {
    const stored = [
      { questionId: 'q2', answerId: 'a4', correct: true },
      { questionId: 'q1', answerId: 'a1', correct: true },
    ];
    expect(attemptReview(stored, questions, answers).map((item) => item.questionId)).toEqual(['q2', 'q1']);
  });
});
