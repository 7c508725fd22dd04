// The signed-in account as the views below the session guard know it. The guard decides it
// once per session; null outside a session, where account-bound reads show nothing.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

export const AccountContext = createContext<string | null>(null);

export function useAccount(): string | null {
  return useContext(AccountContext);
}
