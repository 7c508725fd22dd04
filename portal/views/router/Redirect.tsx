import { useLayoutEffect } from 'preact/hooks';
import { navigate } from './history';

// Shows nothing and moves on at once, replacing the current entry so that back does
// not lead to a page that only redirects.
export function Redirect({ to }: { to: string }) {
  useLayoutEffect(() => {
    navigate(to, { replace: true });
  }, [to]);
  return null;
}
