// Cached queries of stored course content follow the local store: when a committed change
// touches a table such a query reads, the query runs again, so that a course downloaded
// again (by the course page or by Sync) shows its new titles, lessons and questions on the
// open page without a reload. The course list is not among them: it asks the server.
import type { ChangeSet } from '../store/change-set';
import type { LocalStore } from '../store/local-store';
import type { TableName } from '../store/schema';
import type { QueryCache } from './query-cache';
import type { QueryKey } from './query-key';

// The tables each cached query reads, by the first word of its key. Keep in step with the
// query functions: course-detail-queries.ts, the lesson view, assessment-content.ts.
export const TABLES_READ_BY_QUERY: ReadonlyMap<string, readonly TableName[]> = new Map<string, readonly TableName[]>([
  ['course', ['courses', 'downloads']],
  ['lessons', ['lessons']],
  ['lesson', ['lessons']],
  ['questions', ['questions']],
  ['first-question', ['questions', 'answers']],
  ['question-count', ['questions']],
  ['answers-for-course', ['answers', 'questions']],
]);

export function readsChangedTable(key: QueryKey, changes: ChangeSet): boolean {
  const tables = typeof key[0] === 'string' ? TABLES_READ_BY_QUERY.get(key[0]) : undefined;
  return tables !== undefined && tables.some((table) => changes.has(table));
}

// Returns the function that stops following.
export function refreshStoredQueries(cache: QueryCache, store: LocalStore): () => void {
  return store.changes.subscribe((changes) => cache.invalidate((key) => readsChangedTable(key, changes)));
}
