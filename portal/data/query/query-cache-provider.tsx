// Puts the page's one QueryCache around the view tree, where useQuery finds it.
import { createContext, type ComponentChildren } from 'preact';
import type { QueryCache } from './query-cache';

export const QueryCacheContext = createContext<QueryCache | null>(null);

export function QueryCacheProvider({ cache, children }: { cache: QueryCache; children?: ComponentChildren }) {
  return <QueryCacheContext.Provider value={cache}>{children}</QueryCacheContext.Provider>;
}
