import { createContext, type ComponentChildren } from 'preact';
import { useContext, useLayoutEffect, useState } from 'preact/hooks';
import { readLocation, subscribeToLocation, type PageLocation } from './history';

const LocationContext = createContext<PageLocation | null>(null);

// Holds the current location for the whole tree, so every part of one render sees the
// same path.
export function Router({ children }: { children: ComponentChildren }) {
  const [location, setLocation] = useState(readLocation);
  // A layout effect, so that a redirect made while the first tree is committed (the
  // session guard's) is shown in the first painted frame, not one frame later.
  useLayoutEffect(() => {
    const update = () =>
      setLocation((shown) => {
        const now = readLocation();
        const unchanged = now.pathname === shown.pathname && now.search === shown.search && now.hash === shown.hash;
        return unchanged ? shown : now;
      });
    const unsubscribe = subscribeToLocation(update);
    // A navigation between the first render and this subscription would otherwise be missed.
    update();
    return unsubscribe;
  }, []);
  return <LocationContext.Provider value={location}>{children}</LocationContext.Provider>;
}

export function useLocation(): PageLocation {
  const location = useContext(LocationContext);
  if (!location) throw new Error('useLocation is used outside <Router>');
  return location;
}
