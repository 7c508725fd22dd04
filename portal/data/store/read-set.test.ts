import { describe, expect, test } from 'vitest';
import { ChangeSetBuilder } from './change-set';
import { ReadSet } from './read-set';

type ReadSetup = (reads: ReadSet) => void;
type ChangeSetup = (changes: ChangeSetBuilder) => void;

const progress = (courseId: string | number, synced = 0) => ({ courseId, lessonId: 'l1', synced });

describe('a change set overlaps a read set', () => {
  const cases: Array<[string, ReadSetup, ChangeSetup, boolean]> = [
    ['a new record of the course read by index', (r) => r.range('progress', 'courseId', 'c1', 'c1'), (c) => c.recordPut('progress', 9, progress('c1')), true],
    ['a new record of another course', (r) => r.range('progress', 'courseId', 'c1', 'c1'), (c) => c.recordPut('progress', 9, progress('c2')), false],
    ['a course id that differs only in type', (r) => r.range('progress', 'courseId', '5', '5'), (c) => c.recordPut('progress', 9, progress(5)), false],
    [
      'a rewrite of a record the last result held',
      (r) => {
        r.range('progress', 'courseId', 'c1', 'c1');
        r.keys('progress', [3, 4]);
      },
      (c) => c.recordRewrite('progress', 4, progress('c1', 0), progress('c1', 1)),
      true,
    ],
    ['any write to a table read whole', (r) => r.wholeTable('progress'), (c) => c.recordPut('progress', 1, progress('zz')), true],
    ['a write to another table', (r) => r.wholeTable('progress'), (c) => c.recordPut('assessments', 1, progress('c1')), false],
    ['a whole-table change against a single key read', (r) => r.key('courses', 'c1'), (c) => c.markWholeTable('courses'), true],
    ['the key of a get, even when nothing was found', (r) => r.key('courses', 'c1'), (c) => c.recordPut('courses', 'c1', {}), true],
    ['another key than the one of a get', (r) => r.key('courses', 'c1'), (c) => c.recordPut('courses', 'c10', {}), false],
    ['the number 5 against a get of the text 5', (r) => r.key('progress', '5'), (c) => c.recordPut('progress', 5, progress('c1')), false],
    ['a value inside an anyOf range', (r) => r.range('answers', 'questionId', 'q1', 'q3'), (c) => c.recordPut('answers', 'a7', { questionId: 'q2' }), true],
    ['a value outside an anyOf range', (r) => r.range('answers', 'questionId', 'q1', 'q3'), (c) => c.recordPut('answers', 'a7', { questionId: 'q4' }), false],
    ['a primary key inside a range read on the primary key', (r) => r.range('progress', 'id', 2, 6), (c) => c.recordPut('progress', 4, progress('x')), true],
    ['a primary key outside that range', (r) => r.range('progress', 'id', 2, 6), (c) => c.recordPut('progress', 7, progress('x')), false],
    [
      'a modify whose old value was in the range read',
      (r) => r.range('progress', 'synced', 0, 0),
      (c) => c.recordRewrite('progress', 8, progress('c1', 0), progress('c1', 1)),
      true,
    ],
    [
      'a modify that changed no indexed value of a record not read',
      (r) => r.range('progress', 'courseId', 'c1', 'c1'),
      (c) => c.recordRewrite('progress', 8, { ...progress('c2'), topic: 'a' }, { ...progress('c2'), topic: 'b' }),
      false,
    ],
    ['a boolean index value, which no index lists', (r) => r.range('progress', 'synced', 0, 1), (c) => c.recordPut('progress', 8, progress('c1', true as unknown as 0)), false],
  ];

  test.each(cases)('%s', (_name, read, change, expected) => {
    const reads = new ReadSet();
    read(reads);
    const changes = new ChangeSetBuilder();
    change(changes);
    expect(reads.overlaps(changes.build())).toBe(expected);
  });
});
