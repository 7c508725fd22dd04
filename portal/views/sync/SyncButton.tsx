import { useId } from 'preact/hooks';
import { pressSync } from '../../data/sync/press-sync';
import { useSyncService, useSyncServiceState } from '../../data/sync/page-sync';
import { useSyncStatus, useSyncStatusStore } from '../../data/sync/sync-status-store';
import { fireAndForget } from '../../fire-and-forget';
import { useOnlineStatus } from '../online/online-status';
import { RefreshIcon, SpinnerIcon } from '../icons';

// The header's Sync: disabled offline and while a sync or a course download is under way,
// with a spinner meanwhile. Success and failure look like the idle button; the status line
// beside it tells them apart. Offline, a hint beside it says why it cannot be pressed, and
// the button names the hint as its description for screen readers.
export function SyncButton() {
  const hintId = useId();
  const online = useOnlineStatus();
  const { status } = useSyncStatus();
  const { running } = useSyncServiceState();
  const statusStore = useSyncStatusStore();
  const service = useSyncService();
  const busy = status === 'syncing' || running;
  return (
    <>
      {online ? null : (
        <p class="sync-hint" id={hintId}>
          Sync needs a connection
        </p>
      )}
      <button
        type="button"
        class="sync-button responsive-transition dim-when-disabled"
        aria-label="Sync content and progress with server"
        aria-describedby={online ? undefined : hintId}
        disabled={!online || busy}
        // The press handler checks again: the state may have changed since this was drawn.
        onClick={() => fireAndForget(pressSync(online, statusStore, service), 'syncing')}
      >
        {busy ? <SpinnerIcon class="sync-button__icon spin" /> : <RefreshIcon class="sync-button__icon" />}
        <span>Sync</span>
      </button>
    </>
  );
}
