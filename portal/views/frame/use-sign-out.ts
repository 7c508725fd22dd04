// Signing out, with the question first when the student has work the server does not have
// yet. The session ends (token, account and everything held in memory for it); stored courses
// and every record stay on the computer for the next sign-in of their owner.
import { useContext, useState } from 'preact/hooks';
import { useAccount } from '../../data/session/account-context';
import { endSession } from '../../data/session/session-end';
import { LocalStoreContext } from '../../data/store/page-store';
import { pressSync } from '../../data/sync/press-sync';
import { useSyncService } from '../../data/sync/page-sync';
import { useSyncStatusStore } from '../../data/sync/sync-status-store';
import { countUnsent } from '../../data/sync/unsent-records';
import { fireAndForget } from '../../fire-and-forget';
import { navigate } from '../router/history';
import { ROUTE_PATHS } from '../router/paths';

export interface SignOutQuestion {
  unsentCount: number;
  syncing: boolean;
  failure: string | null;
}

async function leave(): Promise<void> {
  await endSession('signed-out');
  navigate(ROUTE_PATHS.login, { replace: true });
}

export function useSignOut(online: boolean) {
  const store = useContext(LocalStoreContext);
  const account = useAccount();
  const status = useSyncStatusStore();
  const service = useSyncService();
  const [question, setQuestion] = useState<SignOutQuestion | null>(null);

  const ask = async () => {
    let unsentCount = 0;
    try {
      unsentCount = account ? await countUnsent(store, account) : 0;
    } catch (error) {
      // Nothing is deleted by signing out, so not knowing the count does not keep anyone in.
      console.error('counting the unsent records failed:', error);
    }
    if (unsentCount === 0) await leave();
    else setQuestion({ unsentCount, syncing: false, failure: null });
  };

  // Signs out only when the sync succeeded; otherwise the student stays and sees why.
  const syncThenLeave = async () => {
    setQuestion((shown) => shown && { ...shown, syncing: true, failure: null });
    if (await pressSync(online, status, service)) {
      await leave();
      return;
    }
    const { outcome } = service.read();
    const failure = outcome.kind === 'failed' ? outcome.message : (status.read().error ?? 'The sync could not start');
    setQuestion((shown) => shown && { ...shown, syncing: false, failure });
  };

  return {
    question,
    signOut: () => fireAndForget(ask(), 'signing out'),
    syncNow: () => fireAndForget(syncThenLeave(), 'syncing before signing out'),
    confirm: () => {
      setQuestion(null);
      fireAndForget(leave(), 'signing out');
    },
    cancel: () => setQuestion(null),
  };
}
