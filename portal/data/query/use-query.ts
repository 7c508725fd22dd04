// A view's binding to a QueryCache query: the view observes the key while it is shown and
// is shown again whenever the key's stored result, loading state or error changes.
import { useCallback, useContext, useEffect, useReducer, useRef } from 'preact/hooks';
import type { QueryOptions } from './query-cache';
import { QueryCacheContext } from './query-cache-provider';
import { hashQueryKey } from './query-key';

export interface QueryResult<T> {
  data: T | undefined;
  isLoading: boolean;
  error: Error | undefined;
  // Runs the query again at once; settles when that run has ended (it never rejects).
  refetch: () => Promise<void>;
}

export function useQuery<T>(options: QueryOptions<T>): QueryResult<T> {
  const cache = useContext(QueryCacheContext);
  if (!cache) throw new Error('useQuery needs a QueryCacheProvider around the view tree');
  const latest = useRef(options);
  latest.current = options;
  const [, showAgain] = useReducer((count: number) => count + 1, 0);
  const enabled = options.enabled !== false;
  const observation = `${enabled}:${hashQueryKey(options.queryKey)}`;
  const observing = useRef<string | null>(null);

  useEffect(() => {
    const stop = cache.observe(() => latest.current as QueryOptions<unknown>, () => showAgain(undefined));
    observing.current = observation;
    return () => {
      observing.current = null;
      stop();
    };
  }, [cache, observation]);

  const refetch = useCallback(() => cache.refetch(latest.current), [cache]);
  const state = cache.getState(options, observing.current === observation);
  return { data: state.data, isLoading: state.isLoading, error: state.error, refetch };
}
