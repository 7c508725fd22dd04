import { isRecord } from '../server/api-payload';
import type { CourseItem } from '../server/api-wire';
import type { Course } from '../store/schema';

// The checks and the record rule of the course list query. Pure: no fetch, no storage.

const isOptionalText = (value: unknown) => value === undefined || typeof value === 'string';

// Whether a server item has the shape the portal relies on: a non-empty text id (ids are
// stored and looked up as texts, so a number would never be found again), a text title,
// and, where present, the described members with their wire types. Members that are not
// described are kept unread, whatever they hold.
export function isCourseItem(value: unknown): value is CourseItem {
  if (!isRecord(value)) return false;
  const { id, title, description, grade, subject, thumbnailUrl } = value;
  return (
    typeof id === 'string' &&
    id !== '' &&
    typeof title === 'string' &&
    isOptionalText(description) &&
    isOptionalText(subject) &&
    isOptionalText(thumbnailUrl) &&
    (grade === undefined || typeof grade === 'string' || typeof grade === 'number')
  );
}

// The server's answer when it can be used as the course list: a list of course items.
// Anything else means the local rows are shown instead.
export function usableCourseList(payload: unknown): CourseItem[] | null {
  if (!Array.isArray(payload)) return null;
  const items: CourseItem[] = [];
  for (const item of payload) {
    if (!isCourseItem(item)) return null;
    items.push(item);
  }
  return items;
}

// The row to store for a listed course: the server's object replaces the stored row whole,
// except that the time of the course's download, which only this client knows, stays.
export function courseRowFromServer(item: CourseItem, stored: Pick<Course, 'downloadedAt'> | undefined): Course {
  const { downloadedAt: _fromServer, ...fields } = item;
  return stored?.downloadedAt === undefined ? { ...fields } : { ...fields, downloadedAt: stored.downloadedAt };
}
