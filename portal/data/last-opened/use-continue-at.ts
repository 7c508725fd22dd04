import { useAccount } from '../session/account-context';
import type { LiveQueryFunction } from '../store/live-query';
import { useLiveQuery } from '../store/use-live-query';
import { continueAtQuery, type ContinueAt } from './last-opened';

const NONE: ReadonlyMap<string, ContinueAt> = new Map();
const NOTHING: LiveQueryFunction<ReadonlyMap<string, ContinueAt>> = () => NONE;

// The signed-in account's last opened lesson per course, followed live; empty until read.
export function useContinueAt(): ReadonlyMap<string, ContinueAt> {
  const account = useAccount();
  return useLiveQuery(account ? continueAtQuery(account) : NOTHING, [account]).result ?? NONE;
}
