import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useState } from 'preact/hooks';
import { AccountContext } from '../../data/session/account-context';
import { currentAccount } from '../../data/session/session-account';
import { endSession } from '../../data/session/session-end';
import { getToken, takeStoredTokenHint } from '../../data/session/session-token';
import { fireAndForget } from '../../fire-and-forget';
import { navigate } from '../router/history';
import { ROUTE_PATHS } from '../router/paths';

type Decision = { readonly kind: 'pending' } | { readonly kind: 'admitted'; readonly account: string };

const PENDING: Decision = { kind: 'pending' };

// A session stored before accounts were kept names nobody: it ends, once, and the student
// signs in again. Its token goes as at a sign-out.
function endSessionWithoutAccount(): void {
  fireAndForget(endSession('signed-out'), 'ending a session without an account');
}

// Decides once, when the guarded layout is first shown, whether a session exists. It
// stays mounted while the student moves between guarded routes, so the token is not
// read again; signing out leaves the layout, and coming back decides anew. The first
// decision after a page load may go by what the shell said before the page's scripts
// ran (stored or not), so the first frame is already the right one; every later
// decision reads the token. A session is admitted only with its account, which the views
// below learn through AccountContext.
export function SessionGuard({ children }: { children: ComponentChildren }) {
  const [hint] = useState(takeStoredTokenHint);
  const [decision, setDecision] = useState<Decision>(() => {
    const account = hint === true ? currentAccount() : null;
    return account ? { kind: 'admitted', account } : PENDING;
  });

  useLayoutEffect(() => {
    if (hint === true && decision.kind === 'pending') endSessionWithoutAccount();
    // The requested path is forgotten on purpose: sign-in always leads to the course list.
    if (hint === false || (hint === true && decision.kind === 'pending')) navigate(ROUTE_PATHS.login, { replace: true });
    // Only the first decision after a page load goes by the hint.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [hint]);

  // Decided in a layout effect: the token read settles in a microtask, before the page
  // is painted, so the first frame already shows the sign-in card or the frame instead
  // of an empty page. (Plain effects run only after a frame.)
  useLayoutEffect(() => {
    if (hint !== null) return;
    let active = true;
    const decide = async () => {
      let token: string | null = null;
      try {
        token = await getToken();
      } catch (error) {
        // Storage that cannot be read proves no session: treat it as signed out.
        console.error('reading the session token failed:', error);
      }
      if (!active) return;
      const account = currentAccount();
      if (token && account) {
        setDecision({ kind: 'admitted', account });
        return;
      }
      if (token) endSessionWithoutAccount();
      navigate(ROUTE_PATHS.login, { replace: true });
    };
    fireAndForget(decide(), 'the session check');
    return () => {
      active = false;
    };
  }, [hint]);

  return decision.kind === 'admitted' ? <AccountContext.Provider value={decision.account}>{children}</AccountContext.Provider> : null;
}
