import { peekStoredTokenHint } from '../../data/session/session-token';
import { navigate } from '../router/history';
import { matchRoute } from '../router/route-table';

// Called once, before the first render. Where the shell has said whether a session is
// stored, the page moves at once to where the session guard and the home redirect would
// send it, so that the first render draws that screen. Left to them, it would be drawn
// one render later, which the web view runs only after the page's load event: about
// 10 ms later at start.
export function goToFirstScreen(): void {
  const match = matchRoute(window.location.pathname);
  if (!match?.route.guarded) return;
  const stored = peekStoredTokenHint();
  // The requested path is forgotten, as the session guard forgets it.
  if (stored === false) navigate('/login', { replace: true });
  else if (stored === true && match.route.name === 'home') navigate('/courses', { replace: true });
}
