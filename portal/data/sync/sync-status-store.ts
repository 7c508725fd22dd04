// SyncStatusStore: the page-wide record of the last synchronisation or course download
// started: its status, the last progress figure of a course download, and the message of
// the last failure. It lives as long as the page. A session end clears the error and the
// figure, since the next student must not see them, and keeps the status: a sync or
// download still under way keeps the Sync button disabled until it ends.
import { createContext } from 'preact';
import { useContext, useEffect, useState } from 'preact/hooks';
import { onSessionEnd } from '../session/session-end';

export type SyncStatus = 'idle' | 'syncing' | 'success' | 'error';

export interface SyncStatusRecord {
  readonly status: SyncStatus;
  readonly downloadProgress: number;
  readonly error: string | null;
}

export type SyncStatusListener = (record: SyncStatusRecord) => void;

export const INITIAL_SYNC_STATUS: SyncStatusRecord = Object.freeze({ status: 'idle', downloadProgress: 0, error: null });

export class SyncStatusStore {
  private record: SyncStatusRecord = INITIAL_SYNC_STATUS;
  private readonly listeners = new Set<SyncStatusListener>();

  // The current record. Each change makes a new record, so a reader can compare by identity.
  read(): SyncStatusRecord {
    return this.record;
  }

  // Calls the listener after every replacement; returns the way to stop.
  subscribe(listener: SyncStatusListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  setStatus(status: SyncStatus): void {
    this.replace({ ...this.record, status });
  }

  setDownloadProgress(downloadProgress: number): void {
    this.replace({ ...this.record, downloadProgress });
  }

  setError(error: string | null): void {
    this.replace({ ...this.record, error });
  }

  // One change, so a listener never sees the figure cleared and the error not.
  forgetSession(): void {
    this.replace({ ...this.record, downloadProgress: INITIAL_SYNC_STATUS.downloadProgress, error: INITIAL_SYNC_STATUS.error });
  }

  private replace(record: SyncStatusRecord): void {
    this.record = Object.freeze(record);
    // A listener added or removed by another listener takes effect from the next change.
    for (const listener of [...this.listeners]) {
      try {
        listener(record);
      } catch (error) {
        // One failing view must not keep the others from hearing of the change.
        console.error('a sync status listener failed:', error);
      }
    }
  }
}

// The page's one SyncStatusStore. Views reach it through SyncStatusContext, which tests
// can point at a store of their own.
export const pageSyncStatus = new SyncStatusStore();
onSessionEnd(() => pageSyncStatus.forgetSession());

export const SyncStatusContext = createContext<SyncStatusStore>(pageSyncStatus);

export function useSyncStatusStore(): SyncStatusStore {
  return useContext(SyncStatusContext);
}

// The current record, shown again on every change.
export function useSyncStatus(): SyncStatusRecord {
  const store = useSyncStatusStore();
  const [record, setRecord] = useState(() => store.read());
  useEffect(() => {
    const stop = store.subscribe(setRecord);
    // A change between the first render and this point would be missed otherwise.
    setRecord(store.read());
    return stop;
  }, [store]);
  return record;
}
