import type { CourseItem } from '../server/api-wire';

// The checks and the record rule of the course list query. Pure: no fetch, no storage.

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// The server's answer when it can be used as the course list: a list whose every item is an
// object with a non-empty text id (ids are stored and looked up as texts, so a number would
// never be found again). Anything else means the local rows are shown instead.
export function usableCourseList(payload: unknown): CourseItem[] | null {
  if (!Array.isArray(payload)) return null;
  for (const item of payload) {
    if (!isRecord(item) || typeof item.id !== 'string' || item.id === '') return null;
  }
  return payload as CourseItem[];
}

// The row to store for a listed course: the server's object replaces the stored row whole,
// except that the time of the course's download, which only this client knows, stays.
export function courseRowFromServer<Row extends { downloadedAt?: number }>(item: CourseItem, stored: Row | undefined): CourseItem & { downloadedAt?: number } {
  const { downloadedAt: _fromServer, ...fields } = item;
  return stored?.downloadedAt === undefined ? { ...fields } : { ...fields, downloadedAt: stored.downloadedAt };
}
