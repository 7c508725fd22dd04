import { describe, expect, test } from 'vitest';
import { averageScore, courseCompletion, isLessonCompleted, latestPerLesson, roundHalfUp } from './progress-figures';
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

const result = (courseId: string | number, score: number) => ({ courseId: courseId as string, score });
const lessons = (count: number) => Array.from({ length: count }, (_, i) => `l${i + 1}`);

// The figures of course c1 as the three places show them: completion (the course card's
// bar, the course page's overall progress and the progress view's completion, undefined
// meaning no bar), the average score (undefined meaning "No attempts yet") and the topics.
describe('figures of course c1', () => {
  type Case = {
    name: string;
    lessonIds: string[];
    rows: ProgressRecord[];
    results?: { courseId: string; score: number }[];
    completion: number | undefined;
    avgScore: number | undefined;
    topics: string[];
  };
  const cases: Case[] = [
    { name: 'one of four lessons after an 80% test', lessonIds: lessons(4), rows: [row('c1', 'l1'), row('c1', 'assessment', 100, 80)], results: [result('c1', 80)], completion: 25, avgScore: 80, topics: ['l1', 'assessment'] },
    { name: 'no rows and no results', lessonIds: lessons(3), rows: [], completion: 0, avgScore: undefined, topics: [] },
    { name: 'no stored lessons: no completion, whatever is recorded', lessonIds: [], rows: [row('c1', 'l1')], completion: undefined, avgScore: undefined, topics: ['l1'] },
    { name: 'one of ten lessons', lessonIds: lessons(10), rows: [row('c1', 'l1')], completion: 10, avgScore: undefined, topics: ['l1'] },
    { name: 'a lesson marked twice counts and lists once', lessonIds: lessons(4), rows: [row('c1', 'l2'), row('c1', 'l2')], completion: 25, avgScore: undefined, topics: ['l2'] },
    { name: 'two of three lessons', lessonIds: lessons(3), rows: [row('c1', 'l1'), row('c1', 'l3')], completion: 67, avgScore: undefined, topics: ['l1', 'l3'] },
    { name: 'one of three lessons', lessonIds: lessons(3), rows: [row('c1', 'l2')], completion: 33, avgScore: undefined, topics: ['l2'] },
    { name: 'one of eight lessons is 12.5, rounded up', lessonIds: lessons(8), rows: [row('c1', 'l8')], completion: 13, avgScore: undefined, topics: ['l8'] },
    { name: 'every lesson', lessonIds: lessons(2), rows: [row('c1', 'l2'), row('c1', 'l1')], completion: 100, avgScore: undefined, topics: ['l2', 'l1'] },
    { name: 'the assessment record is no lesson', lessonIds: lessons(2), rows: [row('c1', 'assessment', 100, 50)], results: [result('c1', 50)], completion: 0, avgScore: 50, topics: ['assessment'] },
    { name: 'a record of a lesson no longer stored counts for nothing', lessonIds: ['l1', 'l2'], rows: [row('c1', 'gone'), row('c1', 'l1')], completion: 50, avgScore: undefined, topics: ['gone', 'l1'] },
    { name: '99 percent does not complete a lesson', lessonIds: lessons(1), rows: [row('c1', 'l1', 99, 99)], completion: 0, avgScore: undefined, topics: ['l1'] },
    { name: 'scores 100 and 67 average 83.5, rounded up', lessonIds: lessons(3), rows: [], results: [result('c1', 100), result('c1', 67)], completion: 0, avgScore: 84, topics: [] },
    { name: 'scores just below a half round down', lessonIds: lessons(3), rows: [], results: [result('c1', 100), result('c1', 0), result('c1', 0)], completion: 0, avgScore: 33, topics: [] },
    { name: 'another course\'s rows and results do not count', lessonIds: lessons(2), rows: [row('c2', 'l1'), row('c2', 'l2')], results: [result('c2', 90)], completion: 0, avgScore: undefined, topics: [] },
    { name: 'a course id that differs only in type does not count', lessonIds: lessons(2), rows: [row(1, 'l1')], results: [result(1, 90)], completion: 0, avgScore: undefined, topics: [] },
    { name: 'lesson records bring no score of their own', lessonIds: lessons(2), rows: [row('c1', 'l1', 100, 100), row('c1', 'l2', 100, 100)], results: [result('c1', 40)], completion: 100, avgScore: 40, topics: ['l1', 'l2'] },
    { name: 'a lesson id listed twice is one lesson', lessonIds: ['l1', 'l1', 'l2'], rows: [row('c1', 'l1')], completion: 50, avgScore: undefined, topics: ['l1'] },
  ];

  test.each(cases)('$name', (figures) => {
    expect(courseCompletion(figures.lessonIds, figures.rows, 'c1')).toBe(figures.completion);
    expect(averageScore(figures.results ?? [], 'c1')).toBe(figures.avgScore);
    expect(latestPerLesson(figures.rows, 'c1').map((topic) => topic.lessonId)).toEqual(figures.topics);
  });
});

describe('topics', () => {
  test('each lesson shows its latest record, in the order the lessons were first recorded', () => {
    const first = { ...row('c1', 'l1', 50, 50), id: 10 };
    const other = { ...row('c1', 'l2'), id: 11 };
    const attempt = { ...row('c1', 'assessment', 100, 40), id: 12 };
    const again = { ...row('c1', 'l1', 100, 90), id: 13 };
    const retaken = { ...row('c1', 'assessment', 100, 80), id: 14 };
    expect(latestPerLesson([first, other, attempt, again, retaken], 'c1')).toEqual([again, other, retaken]);
  });

  test('the latest is the last recorded, whatever order the rows are handed in', () => {
    const older = { ...row('c1', 'l1', 100, 60), id: 3 };
    const newer = { ...row('c1', 'l1', 100, 70), id: 8 };
    expect(latestPerLesson([newer, older], 'c1')).toEqual([newer]);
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
