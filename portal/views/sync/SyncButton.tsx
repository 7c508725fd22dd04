import { pressSync } from '../../data/sync/press-sync';
import { useSyncService, useSyncServiceState } from '../../data/sync/page-sync';
import { useSyncStatus, useSyncStatusStore } from '../../data/sync/sync-status-store';
import { fireAndForget } from '../../fire-and-forget';
import { useOnlineStatus } from '../online/online-status';
import { RefreshIcon, SpinnerIcon } from '../icons';

// The header's Sync: disabled offline and while a sync or a course download is under way,
// with a spinner meanwhile. Success and failure look like the idle button; the status line
// beside it tells them apart.
export function SyncButton() {
  const online = useOnlineStatus();
  const { status } = useSyncStatus();
  const { running } = useSyncServiceState();
  const statusStore = useSyncStatusStore();
  const service = useSyncService();
  const busy = status === 'syncing' || running;
  return (
    <button
      type="button"
      class="sync-button focus-ring responsive-transition dim-when-disabled"
      aria-label="Sync content and progress with server"
      disabled={!online || busy}
      // The press handler checks again: the state may have changed since this was drawn.
      onClick={() => fireAndForget(pressSync(online, statusStore, service), 'syncing')}
    >
      {busy ? <SpinnerIcon class="sync-button__icon spin" /> : <RefreshIcon class="sync-button__icon" />}
      <span>Sync</span>
    </button>
  );
}
