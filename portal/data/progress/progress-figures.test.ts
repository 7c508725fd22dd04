import { describe, expect, test } from 'vitest';
import { avgScore, completion, courseProgressPercent, entries, isLessonCompleted, overallProgress, roundHalfUp } from './progress-figures';
import type { ProgressRecord } from '../store/schema';

let nextId = 1;
function row(courseId: string | number, lessonId: string, completionPercent = 100, score = 100): ProgressRecord {
  return {
    id: nextId++,
    owner: 'student-1',
    courseId: courseId as string,
    lessonId,
    subject: '',
    topic: lessonId,
    completionPercent,
    score,
    completedAt: 0,
    synced: 0,
  };
}

const lessons = (count: number) => Array.from({ length: count }, (_, i) => ({ id: `l${i + 1}` }));

describe('derived figures of course c1', () => {
  type Case = {
    name: string;
    rows: ProgressRecord[];
    lessonCount: number;
    completion: number;
    avgScore: number;
    overall: number;
    entries: number;
  };
  const cases: Case[] = [
    { name: 'no rows', rows: [], lessonCount: 3, completion: 0, avgScore: 0, overall: 0, entries: 0 },
    { name: 'no lessons', rows: [row('c1', 'l1')], lessonCount: 0, completion: 100, avgScore: 100, overall: 0, entries: 1 },
    { name: 'one of ten lessons complete', rows: [row('c1', 'l1')], lessonCount: 10, completion: 100, avgScore: 100, overall: 10, entries: 1 },
    { name: 'the same lesson twice counts once', rows: [row('c1', 'l1'), row('c1', 'l1')], lessonCount: 4, completion: 100, avgScore: 100, overall: 25, entries: 2 },
    { name: 'lesson 100 and assessment 67 average 83.5, rounded up', rows: [row('c1', 'l1'), row('c1', 'assessment', 100, 67)], lessonCount: 3, completion: 100, avgScore: 84, overall: 33, entries: 2 },
    { name: 'two of three lessons', rows: [row('c1', 'l1'), row('c1', 'l3')], lessonCount: 3, completion: 100, avgScore: 100, overall: 67, entries: 2 },
    { name: 'one of eight lessons is 12.5, rounded up', rows: [row('c1', 'l8')], lessonCount: 8, completion: 100, avgScore: 100, overall: 13, entries: 1 },
    { name: 'rows of another course do not count', rows: [row('c2', 'l1', 40, 10), row('c1', 'l2', 50, 30)], lessonCount: 2, completion: 50, avgScore: 30, overall: 0, entries: 1 },
    { name: 'a course id that differs only in type does not count', rows: [row(1, 'l1')], lessonCount: 2, completion: 0, avgScore: 0, overall: 0, entries: 0 },
    { name: '99 percent does not complete a lesson', rows: [row('c1', 'l1', 99, 99)], lessonCount: 1, completion: 99, avgScore: 99, overall: 0, entries: 1 },
    { name: 'means of 12.5 round up', rows: [row('c1', 'l1', 25, 0), row('c1', 'l2', 0, 25)], lessonCount: 1, completion: 13, avgScore: 13, overall: 0, entries: 2 },
    { name: 'means just below a half round down', rows: [row('c1', 'l1', 100, 0), row('c1', 'l2', 0, 0), row('c1', 'l3', 0, 0)], lessonCount: 3, completion: 33, avgScore: 0, overall: 33, entries: 3 },
  ];

  test.each(cases)('$name', (figures) => {
    const c1 = 'c1';
    expect(completion(figures.rows, c1)).toBe(figures.completion);
    expect(courseProgressPercent(figures.rows, c1)).toBe(figures.completion);
    expect(avgScore(figures.rows, c1)).toBe(figures.avgScore);
    expect(overallProgress(lessons(figures.lessonCount), figures.rows, c1)).toBe(figures.overall);
    expect(entries(figures.rows, c1)).toHaveLength(figures.entries);
  });
});

describe('lesson completed', () => {
  const rows = [row('c1', 'l1', 99), row('c2', 'l2'), row('c1', 'l3', 100), row('c1', 'l3', 50)];
  test.each<[string, boolean]>([
    ['l1', false],
    ['l2', false],
    ['l3', true],
    ['l4', false],
  ])('%s of c1: %s', (lessonId, completed) => {
    expect(isLessonCompleted(rows, 'c1', lessonId)).toBe(completed);
  });
});

test('entries are the course rows in ascending id order', () => {
  const rows = [{ ...row('c1', 'b'), id: 9 }, { ...row('c2', 'x'), id: 1 }, { ...row('c1', 'a'), id: 3 }];
  expect(entries(rows, 'c1').map((entry) => entry.id)).toEqual([3, 9]);
});

test.each<[number, number]>([
  [12.5, 13],
  [83.5, 84],
  [0.5, 1],
  [33.333333333333336, 33],
  [66.66666666666667, 67],
  [0.49999999999999994, 0],
])('rounding %s gives %s', (value, rounded) => {
  expect(roundHalfUp(value)).toBe(rounded);
});
