import type { FinishedAttempt } from './assessment-scoring';
import type { LocalStore } from '../store/local-store';

// The result and its assessment-completion record are one unit: either both are stored or
// neither is, so pressing "Finish" again after a failure cannot leave two results for one
// attempt.
// Both carry the account that took the attempt.
export async function storeFinishedAttempt(store: LocalStore, account: string, { result, completion }: FinishedAttempt): Promise<void> {
  await store.transaction(['assessments', 'progress'], async (tables) => {
    await tables.assessments.put({ ...result, owner: account });
    await tables.progress.put({ ...completion, owner: account, synced: 0 });
  });
}
