// A query function that is run again whenever a committed change may have altered its
// result. Runs never overlap; a run that saw a change published during it is discarded and
// run again, so every delivered result reflects every change published before it.
import type { ChangeSet } from './change-set';
import type { LocalStore, StoreReader } from './local-store';
import { ReadSet } from './read-set';
import { asError } from './store-error';

export type LiveQueryFunction<T> = (reader: StoreReader) => Promise<T> | T;

export interface LiveQueryObserver<T> {
  // Each delivered result; a query reading with the store's operations yields a new list every time.
  next(result: T): void;
  // The failure that ended the live query; nothing is delivered after it.
  error(error: Error): void;
}

export interface LiveQuery {
  stop(): void;
}

export function startLiveQuery<T>(store: LocalStore, query: LiveQueryFunction<T>, observer: LiveQueryObserver<T>): LiveQuery {
  return new RunningLiveQuery(store, query, observer);
}

class RunningLiveQuery<T> implements LiveQuery {
  #stopped = false;
  #running = false;
  // What the last delivered run read; later change sets are compared with it.
  #currentReadSet: ReadSet | null = null;
  // Change sets published since the run under way started.
  #changesDuringRun: ChangeSet[] = [];
  readonly #unsubscribe: () => void;

  readonly #store: LocalStore;
  readonly #query: LiveQueryFunction<T>;
  readonly #observer: LiveQueryObserver<T>;

  constructor(
    store: LocalStore,
    query: LiveQueryFunction<T>,
    observer: LiveQueryObserver<T>,

  ) {
    this.#store = store;
    this.#query = query;
    this.#observer = observer;
    // Follow changes before the first run starts so that none published during it is missed.
    this.#unsubscribe = store.changes.subscribe((changes) => this.#changed(changes));
    this.#run();
  }

  stop(): void {
    if (this.#stopped) return;
    this.#stopped = true;
    this.#unsubscribe();
  }

  #changed(changes: ChangeSet): void {
    if (this.#stopped) return;
    if (this.#running) {
      this.#changesDuringRun.push(changes);
      return;
    }
    if (this.#currentReadSet?.overlaps(changes)) this.#run();
  }

  #run(): void {
    this.#running = true;
    this.#changesDuringRun = [];
    const readSet = new ReadSet();
    let outcome: Promise<T>;
    try {
      outcome = Promise.resolve(this.#query(this.#store.reader(readSet)));
    } catch (error) {
      outcome = Promise.reject(error);
    }
    outcome.then(
      (result) => {
        if (this.#stopped) return;
        if (this.#changesDuringRun.some((changes) => readSet.overlaps(changes))) {
          this.#run();
          return;
        }
        this.#running = false;
        this.#changesDuringRun = [];
        this.#currentReadSet = readSet;
        this.#observer.next(result);
      },
      (error: unknown) => {
        if (this.#stopped) return;
        this.stop();
        this.#observer.error(asError(error, 'The live query failed'));
      },
    );
  }
}
