// @vitest-environment happy-dom
import { cleanup, render, screen, act } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { endSession, type SessionEndCause } from '../session/session-end';
import { INITIAL_SYNC_STATUS, pageSyncStatus, SyncStatusContext, SyncStatusStore, useSyncStatus, type SyncStatusRecord } from './sync-status-store';

afterEach(cleanup);

describe('SyncStatusStore', () => {
  it('starts idle, at 0, without an error', () => {
    expect(new SyncStatusStore().read()).toEqual({ status: 'idle', downloadProgress: 0, error: null });
  });

  it('each setter replaces its one field, keeps the others, and notifies every subscriber with the new record', () => {
    const store = new SyncStatusStore();
    const seen: SyncStatusRecord[][] = [[], []];
    store.subscribe((record) => seen[0]!.push(record));
    store.subscribe((record) => seen[1]!.push(record));
    store.setStatus('syncing');
    store.setError(null);
    store.setDownloadProgress(30);
    store.setError('Network Error');
    store.setStatus('error');
    store.setStatus('syncing');
    const expected = [
      { status: 'syncing', downloadProgress: 0, error: null },
      { status: 'syncing', downloadProgress: 0, error: null },
      { status: 'syncing', downloadProgress: 30, error: null },
      { status: 'syncing', downloadProgress: 30, error: 'Network Error' },
      { status: 'error', downloadProgress: 30, error: 'Network Error' },
      // A new start does not clear the error: only setError does.
      { status: 'syncing', downloadProgress: 30, error: 'Network Error' },
    ];
    expect(seen).toEqual([expected, expected]);
    expect(store.read()).toEqual(expected.at(-1));
  });

  it('hands out records that cannot be changed behind its back, a new one per change', () => {
    const store = new SyncStatusStore();
    const before = store.read();
    store.setDownloadProgress(60);
    expect(store.read()).not.toBe(before);
    expect(before).toEqual(INITIAL_SYNC_STATUS);
    expect(() => ((store.read() as { status: string }).status = 'success')).toThrow();
  });

  it('stops notifying after unsubscribe, and one failing listener does not silence the others', () => {
    const store = new SyncStatusStore();
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const later = vi.fn();
    const stop = store.subscribe(() => {
      throw new Error('broken view');
    });
    store.subscribe(later);
    store.setStatus('syncing');
    stop();
    store.setStatus('success');
    expect(later).toHaveBeenCalledTimes(2);
    expect(logged).toHaveBeenCalledTimes(1);
    logged.mockRestore();
  });
});

describe('the page\'s sync status at a session end', () => {
  // The next student must not see the last failure or figure; a sync or download still under
  // way keeps its status, so the Sync button stays disabled until it ends.
  it.each<[SessionEndCause, SyncStatusRecord['status']]>([
    ['signed-out', 'error'],
    ['rejected', 'syncing'],
  ])('%s: the error and the download figure are cleared in one change, the status %s stays', async (cause, status) => {
    pageSyncStatus.setDownloadProgress(40);
    pageSyncStatus.setError('Request failed with status code 500');
    pageSyncStatus.setStatus(status);
    const seen: SyncStatusRecord[] = [];
    const stop = pageSyncStatus.subscribe((record) => seen.push(record));
    await endSession(cause);
    stop();
    expect(seen).toEqual([{ status, downloadProgress: 0, error: null }]);
  });
});

describe('useSyncStatus', () => {
  function StatusLine() {
    const { status, downloadProgress, error } = useSyncStatus();
    return <p data-testid="line">{`${status} ${downloadProgress} ${error ?? '-'}`}</p>;
  }

  it('shows the current record and follows every change, including one made before it subscribed', () => {
    const store = new SyncStatusStore();
    store.setStatus('syncing');
    render(
      <SyncStatusContext.Provider value={store}>
        <StatusLine />
      </SyncStatusContext.Provider>,
    );
    expect(screen.getByTestId('line').textContent).toBe('syncing 0 -');
    act(() => {
      store.setDownloadProgress(95);
      store.setError('Request failed with status code 500');
      store.setStatus('error');
    });
    expect(screen.getByTestId('line').textContent).toBe('error 95 Request failed with status code 500');
  });
});
