import { describe, expect, it } from 'vitest';
import { courseRowFromServer, usableCourseList } from './course-list-rows';

describe('usableCourseList', () => {
  const two = [{ id: '7', title: 'Cells' }, { id: '12', title: 'Fractions', extra: { x: 1 } }];
  const described = [{ id: '7', title: 'Cells', description: '', grade: 7, subject: 'Biology', thumbnailUrl: 'https://x/c.png', anything: null }];
  const textGrade = [{ id: '7', title: 'Cells', grade: 'Year 7' }];
  it.each([
    ['a list of courses', two, two],
    ['every described member with its type, and members nobody reads', described, described],
    ['a grade given as a text', textGrade, textGrade],
    ['an empty list', [], []],
    ['an HTML page', '<!doctype html>', null],
    ['an object', { data: null }, null],
    ['null', null, null],
    ['an item without id', [{ id: '7', title: 'Cells' }, { title: 'no id' }], null],
    ['an item with an empty id', [{ id: '', title: 'x' }], null],
    ['an item with a number id', [{ id: 7, title: 'x' }], null],
    ['an item with a null id', [{ id: null, title: 'x' }], null],
    ['an item without a title', [{ id: '7' }], null],
    ['an item whose title is not a text', [{ id: '7', title: { en: 'Cells' } }], null],
    ['an item whose description is not a text', [{ id: '7', title: 'x', description: 3 }], null],
    ['an item whose subject is null', [{ id: '7', title: 'x', subject: null }], null],
    ['an item whose cover address is not a text', [{ id: '7', title: 'x', thumbnailUrl: ['a'] }], null],
    ['an item whose grade is neither text nor number', [{ id: '7', title: 'x', grade: true }], null],
    ['an item that is not an object', [{ id: '7', title: 'x' }, 'x'], null],
    ['an item that is a list', [['7']], null],
  ])('%s', (_case, payload, expected) => {
    expect(usableCourseList(payload)).toEqual(expected);
  });
});

describe('courseRowFromServer', () => {
  const item = { id: '7', title: 'Cells, new title', subject: 'Biology', unknownMember: [1, 2] };

  it('keeps every member the server sent and nothing of the stored row but downloadedAt', () => {
    const stored = { id: '7', title: 'Old title', description: 'gone', grade: 7, downloadedAt: 1_700_000_000_000 };
    expect(courseRowFromServer(item, stored)).toEqual({ ...item, downloadedAt: 1_700_000_000_000 });
  });

  it('has no downloadedAt for a course never stored or never downloaded', () => {
    expect(courseRowFromServer(item, undefined)).toEqual(item);
    expect('downloadedAt' in courseRowFromServer(item, { title: 'listed only' } as { downloadedAt?: number })).toBe(false);
  });

  it('never takes a downloadedAt from the server', () => {
    expect(courseRowFromServer({ ...item, downloadedAt: 5 }, undefined)).toEqual(item);
    expect(courseRowFromServer({ ...item, downloadedAt: 5 }, { downloadedAt: 9 })).toEqual({ ...item, downloadedAt: 9 });
  });

  it('does not change the server object it was given', () => {
    const given = { ...item, downloadedAt: 5 };
    courseRowFromServer(given, { downloadedAt: 9 });
    expect(given.downloadedAt).toBe(5);
  });
});
