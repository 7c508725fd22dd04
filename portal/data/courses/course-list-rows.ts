import type { CourseItem } from '../server/api-wire';
import type { Course } from '../store/schema';

// The record rule of the course list query (the items are checked where they arrive,
// server-records.ts). Pure: no fetch, no storage.

// The row to store for a listed course: the server's object replaces the stored row whole,
// except that the time of the course's download, which only this client knows, stays.
export function courseRowFromServer(item: CourseItem, stored: Pick<Course, 'downloadedAt'> | undefined): Course {
  const { downloadedAt: _fromServer, ...fields } = item;
  return stored?.downloadedAt === undefined ? { ...fields } : { ...fields, downloadedAt: stored.downloadedAt };
}
