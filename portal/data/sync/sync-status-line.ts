// The one line beside the Sync button that tells the student how their work stands with the
// server. A failure stays until a sync succeeds; otherwise records waiting to be sent are
// counted; otherwise the time of the last success with the courses it could not refresh
// because the server no longer gives them to this account, or nothing before the first. Pure.
import type { SyncOutcome } from './sync-service';

export type SyncStatusLine =
  | { readonly kind: 'failed'; readonly message: string }
  | { readonly kind: 'unsent'; readonly count: number }
  | { readonly kind: 'synced'; readonly at: number; readonly refused: readonly string[] };

export function syncStatusLine(outcome: SyncOutcome, unsentCount: number | undefined): SyncStatusLine | null {
  if (outcome.kind === 'failed') return { kind: 'failed', message: outcome.message };
  if (unsentCount !== undefined && unsentCount > 0) return { kind: 'unsent', count: unsentCount };
  if (outcome.kind === 'succeeded') return { kind: 'synced', at: outcome.at, refused: outcome.refused };
  return null;
}
