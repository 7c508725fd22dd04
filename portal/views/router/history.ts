// The page history as the router sees it: the current location, navigation that pushes
// or replaces an entry, and a notice to subscribers whenever the location changes
// (our own navigations and the web view's back and forward alike).

export interface PageLocation {
  pathname: string;
  search: string;
  hash: string;
}

type Listener = () => void;

const listeners = new Set<Listener>();

export function readLocation(): PageLocation {
  const { pathname, search, hash } = window.location;
  return { pathname, search, hash };
}

function notify(): void {
  for (const listener of [...listeners]) listener();
}

// popstate is only listened to while someone is subscribed, so importing this module
// has no side effect on the page.
export function subscribeToLocation(listener: Listener): () => void {
  if (listeners.size === 0) window.addEventListener('popstate', notify);
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) window.removeEventListener('popstate', notify);
  };
}

export interface NavigateOptions {
  replace?: boolean;
}

export function navigate(to: string, options: NavigateOptions = {}): void {
  if (options.replace) window.history.replaceState(null, '', to);
  else window.history.pushState(null, '', to);
  notify();
}

// True when `to` names exactly the current path, search and fragment.
export function isCurrentLocation(to: string): boolean {
  const target = new URL(to, window.location.href);
  const here = window.location;
  return target.pathname === here.pathname && target.search === here.search && target.hash === here.hash;
}
