// How many of one account's progress records and assessment results wait for the next sync,
// followed live. Other accounts' rows are not read.
import { useAccount } from '../session/account-context';
import type { LiveQueryFunction } from '../store/live-query';
import type { LocalStore, StoreReader } from '../store/local-store';
import { useLiveQuery } from '../store/use-live-query';

export function unsentCountQuery(account: string): LiveQueryFunction<number> {
  return async (reader) => {
    const [progress, results] = await Promise.all([
      reader.progress.where('owner+synced').equals([account, 0]).toArray(),
      reader.assessments.where('owner+synced').equals([account, 0]).toArray(),
    ]);
    return progress.length + results.length;
  };
}

// Counted once, for the question asked before signing out.
export function countUnsent(store: LocalStore, account: string): Promise<number> {
  return Promise.resolve(unsentCountQuery(account)(store as unknown as StoreReader));
}

// Undefined until first counted, and outside a session.
export function useUnsentCount(): number | undefined {
  const account = useAccount();
  const counted = useLiveQuery(account ? unsentCountQuery(account) : () => undefined, [account]);
  return counted.result;
}
