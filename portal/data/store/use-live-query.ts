// Binds a live query to a component: it starts when the component is shown, stops when it
// goes, and starts again when a dependency changes, keeping the last result on screen until
// the new query delivers its first one.
import { useContext, useEffect, useState } from 'preact/hooks';
import { startLiveQuery, type LiveQueryFunction } from './live-query';
import { LocalStoreContext } from './page-store';

export interface LiveQueryState<T> {
  // Absent until the first run has completed.
  result: T | undefined;
  // The failure that ended the live query, if one did.
  error: Error | undefined;
}

export function useLiveQuery<T>(query: LiveQueryFunction<T>, dependencies: readonly unknown[]): LiveQueryState<T> {
  const store = useContext(LocalStoreContext);
  const [state, setState] = useState<LiveQueryState<T>>({ result: undefined, error: undefined });
  useEffect(() => {
    const live = startLiveQuery(store, query, {
      // Always a new state object, so the component is shown again even for an equal result.
      next: (result) => setState({ result, error: undefined }),
      error: (error) => setState((previous) => ({ result: previous.result, error })),
    });
    return () => live.stop();
    // The query is rebuilt on every render; its dependencies say when it really changed.
  }, [store, ...dependencies]);
  return state;
}
