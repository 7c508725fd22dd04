import { useSyncServiceState } from '../../data/sync/page-sync';
import { syncStatusLine } from '../../data/sync/sync-status-line';
import { useUnsentCount } from '../../data/sync/unsent-records';
import { SyncButton } from './SyncButton';
import { SyncStatusText } from './SyncStatusText';
import './sync.css';

// The header's Sync slot: the outcome line, then the button.
export function SyncControl() {
  const { outcome } = useSyncServiceState();
  const unsent = useUnsentCount();
  return (
    <div class="sync-control">
      <SyncStatusText line={syncStatusLine(outcome, unsent)} />
      <SyncButton />
    </div>
  );
}
