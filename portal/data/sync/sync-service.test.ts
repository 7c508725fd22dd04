import { describe, expect, test } from 'vitest';
import { ACCOUNT, freshStore, progressRow } from '../../../tests/unit-support/store-fixtures';
import type { SessionAccount } from '../session/session-account';
import type { ProgressRecord } from '../store/schema';
import { pressSync } from './press-sync';
import type { SyncDependencies } from './sync-all';
import { SyncService } from './sync-service';
import { syncStatusLine } from './sync-status-line';
import { SyncStatusStore } from './sync-status-store';

// Uploads that wait until the test lets them through, recording what they were sent.
function heldServer() {
  const progressUploads: number[][] = [];
  let release: (() => void) | undefined;
  let failWith: Error | undefined;
  const server = {
    progressUploads,
    release: () => release?.(),
    failNext: (error: Error) => (failWith = error),
    dependencies: (store: SyncDependencies['store']): SyncDependencies => ({
      store,
      uploadProgress: async (rows: ProgressRecord[]) => {
        progressUploads.push(rows.map((row) => row.id));
        await new Promise<void>((resolve) => (release = resolve));
        if (failWith) {
          const error = failWith;
          failWith = undefined;
          throw error;
        }
      },
      uploadAssessmentResults: async () => undefined,
      downloadCourse: async () => undefined,
      isCurrentSession: () => true,
    }),
  };
  return server;
}

const SESSION: SessionAccount = { account: ACCOUNT, generation: 1 };

function syncServiceOf(dependencies: () => SyncDependencies, now?: () => number): SyncService {
  return new SyncService(dependencies, () => SESSION, now);
}

async function until(condition: () => boolean): Promise<void> {
  while (!condition()) await new Promise((resolve) => setTimeout(resolve, 1));
}

describe('SyncService', () => {
  test('a sync asked for while one runs joins it: one upload of the rows, both callers see its end', async () => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    const server = heldServer();
    const service = syncServiceOf(() => server.dependencies(store), () => 42);
    const first = service.syncAll();
    await until(() => server.progressUploads.length === 1);
    expect(service.read().running).toBe(true);
    const second = service.syncAll();
    server.release();
    await Promise.all([first, second]);
    expect(server.progressUploads).toEqual([[1]]);
    expect(service.read()).toEqual({ running: false, outcome: { kind: 'succeeded', at: 42, refused: [] } });

    // The next one, after the first has ended, is a sync of its own with nothing to send.
    await service.syncAll();
    expect(server.progressUploads).toEqual([[1]]);
  });

  test('a failure is remembered with its message until a later sync succeeds; ending the session forgets it', async () => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    const server = heldServer();
    const service = syncServiceOf(() => server.dependencies(store), () => 7);
    server.failNext(new Error('Request failed with status code 500'));
    const failing = service.syncAll();
    await until(() => server.progressUploads.length === 1);
    server.release();
    await expect(failing).rejects.toThrow('Request failed with status code 500');
    expect(service.read().outcome).toEqual({ kind: 'failed', message: 'Request failed with status code 500' });

    service.forgetSession();
    expect(service.read().outcome).toEqual({ kind: 'none' });
  });

  test('a sync that ends after the session ended does not report into the next session', async () => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    const server = heldServer();
    const service = syncServiceOf(() => server.dependencies(store), () => 7);
    const running = service.syncAll();
    await until(() => server.progressUploads.length === 1);
    service.forgetSession();
    server.release();
    await running;
    expect(service.read()).toEqual({ running: false, outcome: { kind: 'none' } });
  });

  test('without a session nothing is synced', async () => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    const server = heldServer();
    const service = new SyncService(() => server.dependencies(store), () => null);
    await expect(service.syncAll()).rejects.toThrow('The session ended');
    expect(server.progressUploads).toEqual([]);
  });
});

describe('pressSync', () => {
  test.each([
    { name: 'success', fail: undefined, status: 'success', error: null },
    { name: 'failure', fail: new Error('Network Error'), status: 'error', error: 'Network Error' },
  ])('$name: "syncing" with the error cleared while it runs, then the outcome', async ({ fail, status, error }) => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    const server = heldServer();
    if (fail) server.failNext(fail);
    const service = syncServiceOf(() => server.dependencies(store));
    const statusStore = new SyncStatusStore();
    statusStore.setError('an earlier failure');
    const pressing = pressSync(true, statusStore, service);
    await until(() => server.progressUploads.length === 1);
    expect(statusStore.read()).toMatchObject({ status: 'syncing', error: null });
    // Pressed again meanwhile: nothing more happens.
    await pressSync(true, statusStore, service);
    server.release();
    await pressing;
    expect(statusStore.read()).toMatchObject({ status, error });
    expect(server.progressUploads).toHaveLength(1);
  });

  test.each([
    { name: 'offline', online: false, status: 'idle' as const },
    { name: 'while a course download runs', online: true, status: 'syncing' as const },
  ])('does nothing $name', async ({ online, status }) => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    const server = heldServer();
    const service = syncServiceOf(() => server.dependencies(store));
    const statusStore = new SyncStatusStore();
    statusStore.setStatus(status);
    await pressSync(online, statusStore, service);
    expect(server.progressUploads).toEqual([]);
    expect(statusStore.read().status).toBe(status);
  });
});

describe('syncStatusLine', () => {
  test.each([
    { outcome: { kind: 'none' } as const, unsent: undefined, line: null },
    { outcome: { kind: 'none' } as const, unsent: 0, line: null },
    { outcome: { kind: 'none' } as const, unsent: 3, line: { kind: 'unsent', count: 3 } },
    { outcome: { kind: 'succeeded', at: 9, refused: [] } as const, unsent: 0, line: { kind: 'synced', at: 9, refused: [] } },
    { outcome: { kind: 'succeeded', at: 9, refused: ['Cells'] } as const, unsent: 0, line: { kind: 'synced', at: 9, refused: ['Cells'] } },
    { outcome: { kind: 'succeeded', at: 9, refused: [] } as const, unsent: 2, line: { kind: 'unsent', count: 2 } },
    { outcome: { kind: 'failed', message: 'Network Error' } as const, unsent: 0, line: { kind: 'failed', message: 'Network Error' } },
    { outcome: { kind: 'failed', message: 'Network Error' } as const, unsent: 5, line: { kind: 'failed', message: 'Network Error' } },
  ])('$outcome.kind with $unsent unsent', ({ outcome, unsent, line }) => {
    expect(syncStatusLine(outcome, unsent)).toEqual(line);
  });
});
