// What pressing Sync does: the shared status goes to "syncing" with the last error cleared,
// the sync runs, and the status ends as "success" or as "error" with the failure's message.
import type { SyncStatusStore } from './sync-status-store';
import { failureMessage, type SyncService } from './sync-service';

// The button's own rule: no sync offline, none while the status says one is under way, and
// none while this page's sync still runs (a course download may have set the status meanwhile).
export function canStartSync(online: boolean, status: SyncStatusStore, service: SyncService): boolean {
  return online && status.read().status !== 'syncing' && !service.read().running;
}

// Completes when the sync has ended either way, with whether it ran and succeeded; the
// outcome is in the status and the service.
export async function pressSync(online: boolean, status: SyncStatusStore, service: SyncService): Promise<boolean> {
  if (!canStartSync(online, status, service)) return false;
  status.setStatus('syncing');
  status.setError(null);
  try {
    await service.syncAll();
    status.setStatus('success');
    return true;
  } catch (error) {
    status.setError(failureMessage(error));
    status.setStatus('error');
    return false;
  }
}
