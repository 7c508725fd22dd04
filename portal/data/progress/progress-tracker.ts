// ProgressTracker: the live list of progress records, all of them or one course's, and
// recordProgress, which adds a record. Records are only ever added here; synchronisation
// later sets their `synced`.
import { useCallback, useContext } from 'preact/hooks';
import type { LiveQueryFunction } from '../store/live-query';
import type { LocalStore } from '../store/local-store';
import { LocalStoreContext } from '../store/page-store';
import type { ProgressRecord } from '../store/schema';
import { useLiveQuery } from '../store/use-live-query';

// What a caller gives: everything but the row number and the sync flag, which the store sets.
export type NewProgressRecord = Omit<ProgressRecord, 'id' | 'synced'>;

// With a non-empty course id the rows of exactly that course, otherwise all rows; ascending id.
export function progressQuery(courseId?: string): LiveQueryFunction<ProgressRecord[]> {
  return courseId ? (reader) => reader.progress.where('courseId').equals(courseId).toArray() : (reader) => reader.progress.toArray();
}

// Adds a new row with synced 0; it never replaces or merges with an existing row.
export async function recordProgress(store: LocalStore, record: NewProgressRecord): Promise<void> {
  const { id: _ignoredId, synced: _ignoredSynced, ...fields } = record as NewProgressRecord & { id?: unknown; synced?: unknown };
  await store.progress.put({ ...fields, synced: 0 });
}

export interface ProgressTracker {
  // Empty until the first read has completed; a new list whenever covered rows change.
  progress: ProgressRecord[];
  recordProgress(record: NewProgressRecord): Promise<void>;
}

const NO_ROWS_YET: ProgressRecord[] = [];

export function useProgressTracker(courseId?: string): ProgressTracker {
  const store = useContext(LocalStoreContext);
  const { result } = useLiveQuery(progressQuery(courseId), [courseId || '']);
  const record = useCallback((entry: NewProgressRecord) => recordProgress(store, entry), [store]);
  return { progress: result ?? NO_ROWS_YET, recordProgress: record };
}
