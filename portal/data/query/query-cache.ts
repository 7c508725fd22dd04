// The page-wide cache of one-off query results. Per key it keeps the last successful result
// with the time it was stored, the last error, the run under way and the views observing it.
// A result is fresh for a while, shared by every view of the key, retried once after a
// failure, refreshed when the page comes back, and dropped some time after nobody looks.
import { browserPageSignals, type PageSignals } from './page-signals';
import { hashQueryKey, type QueryKey } from './query-key';

export interface QueryOptions<T> {
  queryKey: QueryKey;
  queryFn: () => Promise<T>;
  // When false the query never runs and has no result.
  enabled?: boolean;
  // Freshness time in ms for this query instead of the cache's default.
  staleTime?: number;
}

export interface QueryState<T> {
  // The stored result; absent before the first success.
  data: T | undefined;
  // A run is under way and the key has no stored result.
  isLoading: boolean;
  // The last failure, kept for diagnosis; views do not show it.
  error: Error | undefined;
}

export interface QueryCacheSettings {
  staleTime: number;
  retryDelay: number;
  // How long a result that no view observes is kept.
  unobservedLifetime: number;
}

export const DEFAULT_QUERY_CACHE_SETTINGS: QueryCacheSettings = {
  staleTime: 300_000,
  retryDelay: 1_000,
  unobservedLifetime: 300_000,
};

export class QueryWithoutValueError extends Error {
  constructor(key: QueryKey) {
    super(`The query ${hashQueryKey(key)} completed without a value`);
    this.name = 'QueryWithoutValueError';
  }
}

type AnyOptions = QueryOptions<unknown>;

interface Observer {
  readonly options: () => AnyOptions;
  readonly notify: () => void;
}

interface Run {
  readonly queryFn: () => Promise<unknown>;
  abandoned: boolean;
  // Settles (never with a failure) when the run ends or the run replacing it ends.
  readonly done: Promise<void>;
  readonly finish: () => void;
  retryTimer: ReturnType<typeof setTimeout> | null;
  // The retry is due but waits for the page to be visible and connected.
  waitingToRetry: boolean;
  lastError: Error | undefined;
}

interface Entry {
  readonly hash: string;
  readonly key: QueryKey;
  hasData: boolean;
  data: unknown;
  dataUpdatedAt: number;
  // What the stored result was read from has changed since: stale whatever its age.
  invalidated: boolean;
  error: Error | undefined;
  run: Run | null;
  readonly observers: Set<Observer>;
  discardTimer: ReturnType<typeof setTimeout> | null;
}

export class QueryCache {
  readonly #entries = new Map<string, Entry>();
  readonly #settings: QueryCacheSettings;
  #visible: boolean;
  // The cache's own connectivity flag: connected at page load whatever the platform says,
  // changed only by the page's online and offline notices.
  #connected = true;
  readonly #stopListening: Array<() => void>;

  constructor(signals: PageSignals = browserPageSignals(), settings: Partial<QueryCacheSettings> = {}) {
    this.#settings = { ...DEFAULT_QUERY_CACHE_SETTINGS, ...settings };
    this.#visible = signals.isVisible();
    this.#stopListening = [
      signals.onVisibilityChange((visible) => {
        const wasVisible = this.#visible;
        this.#visible = visible;
        if (visible && !wasVisible) this.#pageCameBack();
      }),
      signals.onConnectivityNotice((online) => {
        const wasConnected = this.#connected;
        this.#connected = online;
        if (online && !wasConnected) this.#pageCameBack();
      }),
    ];
  }

  // Stops following the page's notices and every timer; for tests and teardown.
  dispose(): void {
    for (const stop of this.#stopListening) stop();
    for (const entry of this.#entries.values()) {
      if (entry.discardTimer) clearTimeout(entry.discardTimer);
      if (entry.run) this.#abandon(entry.run);
    }
    this.#entries.clear();
  }

  // Forgets every stored result and error and abandons every run under way, whose outcome,
  // whenever it comes, is ignored. Used when a session ends: the results belong to the
  // student who was signed in. Views still observing a key see no result and no loading;
  // the next view to observe it starts a run.
  clear(): void {
    for (const entry of [...this.#entries.values()]) {
      if (entry.discardTimer) clearTimeout(entry.discardTimer);
      entry.discardTimer = null;
      const run = entry.run;
      if (run) {
        this.#abandon(run);
        entry.run = null;
        run.finish();
      }
      entry.hasData = false;
      entry.data = undefined;
      entry.dataUpdatedAt = 0;
      entry.invalidated = false;
      entry.error = undefined;
      if (entry.observers.size === 0) this.#entries.delete(entry.hash);
      else this.#notify(entry);
    }
  }

  // A view starts observing the key of `options()`; the returned function ends that.
  // A missing result starts a run, a stale one a background run, a fresh one nothing.
  observe(options: () => AnyOptions, notify: () => void): () => void {
    const current = options();
    const entry = this.#entryFor(current.queryKey);
    if (entry.discardTimer) {
      clearTimeout(entry.discardTimer);
      entry.discardTimer = null;
    }
    const observer: Observer = { options, notify };
    entry.observers.add(observer);
    // The promise of a run never rejects: its failure is recorded in the entry.
    if (current.enabled !== false && this.#isStale(entry, current)) void this.#fetch(entry, current, 'join');
    return () => {
      if (!entry.observers.delete(observer) || entry.observers.size > 0) return;
      entry.discardTimer = setTimeout(() => this.#discardIfUnobserved(entry), this.#settings.unobservedLifetime);
    };
  }

  // What a view of `options` sees. `observing` is false before the view has started observing,
  // when a missing result is already counted as loading because observing will start a run.
  getState<T>(options: QueryOptions<T>, observing: boolean): QueryState<T> {
    if (options.enabled === false) return { data: undefined, isLoading: false, error: undefined };
    const entry = this.#entries.get(hashQueryKey(options.queryKey));
    const hasData = entry?.hasData ?? false;
    return {
      data: hasData ? (entry?.data as T) : undefined,
      isLoading: !hasData && (!observing || entry?.run != null),
      error: entry?.error,
    };
  }

  // Runs the query again at once whatever the freshness. A run under way is joined while
  // the key has no result, and abandoned for the new one when it has one.
  refetch<T>(options: QueryOptions<T>): Promise<void> {
    if (options.enabled === false) return Promise.resolve();
    const entry = this.#entryFor(options.queryKey);
    return this.#fetch(entry, options as AnyOptions, entry.hasData ? 'replace' : 'join');
  }

  // The data behind every key for which `affected` holds has changed: each such key that a
  // view observes runs again at once, replacing a run under way (which may have read the data
  // before the change); every other one is stale and runs when a view next observes it.
  invalidate(affected: (key: QueryKey) => boolean): void {
    for (const entry of [...this.#entries.values()]) {
      if (!affected(entry.key)) continue;
      entry.invalidated = true;
      const [options] = this.#enabledObservers(entry);
      if (options) void this.#fetch(entry, options, 'replace');
    }
  }

  #entryFor(key: QueryKey): Entry {
    const hash = hashQueryKey(key);
    let entry = this.#entries.get(hash);
    if (!entry) {
      entry = { hash, key, hasData: false, data: undefined, dataUpdatedAt: 0, invalidated: false, error: undefined, run: null, observers: new Set(), discardTimer: null };
      this.#entries.set(hash, entry);
    }
    return entry;
  }

  #isStale(entry: Entry, options: AnyOptions): boolean {
    if (!entry.hasData || entry.invalidated) return true;
    return Date.now() - entry.dataUpdatedAt >= (options.staleTime ?? this.#settings.staleTime);
  }

  #enabledObservers(entry: Entry): AnyOptions[] {
    const enabled: AnyOptions[] = [];
    for (const observer of entry.observers) {
      const options = observer.options();
      if (options.enabled !== false) enabled.push(options);
    }
    return enabled;
  }

  #fetch(entry: Entry, options: AnyOptions, whenRunning: 'join' | 'replace'): Promise<void> {
    const previous = entry.run;
    if (previous && whenRunning === 'join') return previous.done;

    let finish!: () => void;
    const done = new Promise<void>((resolve) => (finish = resolve));
    const run: Run = { queryFn: options.queryFn, abandoned: false, done, finish, retryTimer: null, waitingToRetry: false, lastError: undefined };
    if (previous) {
      // Whoever waited for the abandoned run now waits for its replacement.
      this.#abandon(previous);
      done.then(previous.finish);
    }
    entry.run = run;
    this.#notify(entry);
    // Offline first: the first attempt starts at once, connected or not.
    this.#attempt(entry, run, 1);
    return done;
  }

  #attempt(entry: Entry, run: Run, attemptNumber: 1 | 2): void {
    let outcome: Promise<unknown>;
    try {
      outcome = Promise.resolve(run.queryFn());
    } catch (error) {
      outcome = Promise.reject(error);
    }
    outcome.then(
      (value) => {
        if (run.abandoned) return;
        if (value === undefined) {
          // No value is a failure that another attempt would not mend.
          this.#endRun(entry, run, new QueryWithoutValueError(entry.key));
          return;
        }
        entry.data = value;
        entry.hasData = true;
        entry.dataUpdatedAt = Date.now();
        entry.invalidated = false;
        this.#endRun(entry, run, undefined);
      },
      (error: unknown) => {
        if (run.abandoned) return;
        const failure = error instanceof Error ? error : new Error(String(error));
        if (attemptNumber === 2) {
          this.#endRun(entry, run, failure);
          return;
        }
        run.lastError = failure;
        run.retryTimer = setTimeout(() => {
          run.retryTimer = null;
          run.waitingToRetry = true;
          this.#retryWhenPossible(entry, run);
        }, this.#settings.retryDelay);
      },
    );
  }

  // The second attempt needs a visible page and a connection; it is dropped when no view
  // observes the key any more by the time it could start.
  #retryWhenPossible(entry: Entry, run: Run): void {
    if (run.abandoned || !run.waitingToRetry) return;
    if (!this.#visible || !this.#connected) return;
    run.waitingToRetry = false;
    if (this.#enabledObservers(entry).length === 0) {
      this.#endRun(entry, run, run.lastError);
      return;
    }
    this.#attempt(entry, run, 2);
  }

  #endRun(entry: Entry, run: Run, error: Error | undefined): void {
    // A failure keeps the stored result; a success clears the last error.
    entry.error = error;
    if (entry.run === run) entry.run = null;
    run.finish();
    this.#notify(entry);
  }

  #abandon(run: Run): void {
    run.abandoned = true;
    run.waitingToRetry = false;
    if (run.retryTimer) clearTimeout(run.retryTimer);
    run.retryTimer = null;
  }

  // The page became visible again or came back online: waiting retries go on, and every
  // observed key with a stale result runs again (joining a run under way).
  #pageCameBack(): void {
    for (const entry of this.#entries.values()) {
      const run = entry.run;
      if (run?.waitingToRetry) this.#retryWhenPossible(entry, run);
      const stale = this.#enabledObservers(entry).find((options) => this.#isStale(entry, options));
      if (stale) void this.#fetch(entry, stale, 'join');
    }
  }

  #discardIfUnobserved(entry: Entry): void {
    entry.discardTimer = null;
    if (entry.observers.size > 0 || this.#entries.get(entry.hash) !== entry) return;
    if (entry.run) {
      this.#abandon(entry.run);
      entry.run.finish();
    }
    this.#entries.delete(entry.hash);
  }

  #notify(entry: Entry): void {
    for (const observer of [...entry.observers]) observer.notify();
  }
}
