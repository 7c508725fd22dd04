import { describe, expect, it } from 'vitest';
import { courseRowFromServer } from './course-list-rows';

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
