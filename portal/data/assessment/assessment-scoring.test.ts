import { describe, expect, test } from 'vitest';
import { answer } from '../../../tests/unit-support/store-fixtures';
import { attemptScore, correctCount, finishedAttempt, questionPositionPercent } from './assessment-scoring';

const questions = (count: number) => Array.from({ length: count }, (_, index) => ({ id: `q${index + 1}` }));

describe('attempt figures', () => {
  test.each([
    { correct: 2, count: 3, score: 67 },
    { correct: 1, count: 8, score: 13 }, // 12.5 rounds up
    { correct: 0, count: 1, score: 0 },
    { correct: 1, count: 1, score: 100 },
    { correct: 3, count: 8, score: 38 }, // 37.5 rounds up
    { correct: 0, count: 0, score: 0 },
  ])('$correct of $count correct scores $score', ({ correct, count, score }) => {
    expect(attemptScore(correct, count)).toBe(score);
  });

  test.each([
    { index: 0, count: 4, percent: 25 },
    { index: 3, count: 4, percent: 100 },
    { index: 0, count: 3, percent: 33 },
    { index: 1, count: 3, percent: 67 },
    { index: 0, count: 8, percent: 13 },
  ])('question $index of $count puts the header at $percent', ({ index, count, percent }) => {
    expect(questionPositionPercent(index, count)).toBe(percent);
  });

  test('only a chosen answer among the loaded choices that is right counts as correct', () => {
    const loaded = [answer('a1', 'q1', true), answer('a2', 'q1'), answer('b1', 'q2', true), answer('c1', 'q3', true)];
    const choices = new Map([
      ['q1', 'a1'], // right
      ['q2', 'zz'], // names no loaded answer
      ['q3', 'b1'], // a right answer, but of another question: it is still that answer, and it is right
    ]);
    expect(correctCount(questions(4), loaded, choices)).toBe(2);
  });
});

describe('the records a finished attempt leaves', () => {
  test('one answer per question in question order, "" where nothing was chosen, both records stamped with the finishing time', () => {
    const loaded = [answer('a1', 'q1', true), answer('a2', 'q1'), answer('b1', 'q2'), answer('b2', 'q2', true)];
    const attempt = finishedAttempt('c7', questions(3), loaded, new Map([['q1', 'a1'], ['q2', 'b1']]), () => 1_765_000_000_123);
    expect(attempt.result).toEqual({
      courseId: 'c7',
      assessmentId: 'c7-1765000000123',
      answers: [
        { questionId: 'q1', answerId: 'a1', correct: true },
        { questionId: 'q2', answerId: 'b1', correct: false },
        { questionId: 'q3', answerId: '', correct: false },
      ],
      score: 33,
      completedAt: 1_765_000_000_123,
      synced: 0,
    });
    expect(attempt.completion).toEqual({
      courseId: 'c7',
      lessonId: 'assessment',
      subject: '',
      topic: 'Assessment',
      completionPercent: 100,
      score: 33,
      completedAt: 1_765_000_000_123,
    });
  });
});
