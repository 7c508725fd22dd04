// ProgressTracker: the live list of the signed-in account's progress records, all of them or one course's, and
// recordProgress, which adds a record. Records are only ever added here; synchronisation
// later sets their `synced`.
import { useCallback, useContext } from 'preact/hooks';
import type { LiveQueryFunction } from '../store/live-query';
import type { LocalStore } from '../store/local-store';
import { LocalStoreContext } from '../store/page-store';
import type { ProgressRecord } from '../store/schema';
import { useLiveQuery } from '../store/use-live-query';
import { useAccount } from '../session/account-context';

// What a caller gives: everything but the row number, the sync flag and the owner, which the
// store and the session set.
export type NewProgressRecord = Omit<ProgressRecord, 'id' | 'synced' | 'owner'>;

// One account's rows: with a non-empty course id those of exactly that course, otherwise all
// of them; ascending id. Other accounts' rows are not read at all.
export function progressQuery(account: string, courseId?: string): LiveQueryFunction<ProgressRecord[]> {
  return courseId
    ? (reader) => reader.progress.where('owner+courseId').equals([account, courseId]).toArray()
    : (reader) => reader.progress.where('owner').equals(account).toArray();
}

// Adds a new row of the account with synced 0; it never replaces or merges with an existing row.
export async function recordProgress(store: LocalStore, account: string, record: NewProgressRecord): Promise<void> {
  const { id: _ignoredId, synced: _ignoredSynced, owner: _ignoredOwner, ...fields } = record as NewProgressRecord & {
    id?: unknown;
    synced?: unknown;
    owner?: unknown;
  };
  await store.progress.put({ ...fields, owner: account, synced: 0 });
}

export interface ProgressTracker {
  // Empty until the first read has completed; a new list whenever covered rows change.
  progress: ProgressRecord[];
  recordProgress(record: NewProgressRecord): Promise<void>;
}

const NO_ROWS_YET: ProgressRecord[] = [];
const NO_ROWS: LiveQueryFunction<ProgressRecord[]> = () => NO_ROWS_YET;

// The signed-in account's rows; outside a session there are none, and nothing can be recorded.
export function useProgressTracker(courseId?: string): ProgressTracker {
  const store = useContext(LocalStoreContext);
  const account = useAccount();
  const { result } = useLiveQuery(account ? progressQuery(account, courseId) : NO_ROWS, [account, courseId || '']);
  const record = useCallback(
    (entry: NewProgressRecord) => (account ? recordProgress(store, account, entry) : Promise.reject(new Error('nobody is signed in'))),
    [store, account],
  );
  return { progress: result ?? NO_ROWS_YET, recordProgress: record };
}
