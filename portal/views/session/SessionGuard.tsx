import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useState } from 'preact/hooks';
import { getToken, takeStoredTokenHint } from '../../data/session/session-token';
import { fireAndForget } from '../../fire-and-forget';
import { navigate } from '../router/history';
import { ROUTE_PATHS } from '../router/paths';

type Decision = 'pending' | 'admitted';

// Decides once, when the guarded layout is first shown, whether a session exists. It
// stays mounted while the student moves between guarded routes, so the token is not
// read again; signing out leaves the layout, and coming back decides anew. The first
// decision after a page load may go by what the shell said before the page's scripts
// ran (stored or not), so the first frame is already the right one; every later
// decision reads the token.
export function SessionGuard({ children }: { children: ComponentChildren }) {
  const [hint] = useState(takeStoredTokenHint);
  const [decision, setDecision] = useState<Decision>(hint === true ? 'admitted' : 'pending');

  useLayoutEffect(() => {
    // The requested path is forgotten on purpose: sign-in always leads to the course list.
    if (hint === false) navigate(ROUTE_PATHS.login, { replace: true });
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
      if (token) setDecision('admitted');
      else navigate(ROUTE_PATHS.login, { replace: true });
    };
    fireAndForget(decide(), 'the session check');
    return () => {
      active = false;
    };
  }, [hint]);

  return decision === 'admitted' ? <>{children}</> : null;
}
