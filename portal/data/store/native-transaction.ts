// One transaction of the page's indexed database, with what the store needs on top of it:
// promises for requests, the first failure kept as the reason of an abort, the change set
// of its writes, and a way to keep it open while a transaction body awaits other work.
import { ChangeSetBuilder } from './change-set';
import type { TableName } from './schema';
import { StoreError, asError } from './store-error';

export type TransactionMode = 'readonly' | 'readwrite';

export class NativeTransaction {
  readonly changes = new ChangeSetBuilder();
  // Settles when the platform has committed (fulfils) or aborted (rejects) the transaction.
  readonly finished: Promise<void>;
  readonly #tableSet: ReadonlySet<TableName>;
  #pendingRequests = 0;
  #keepingAlive = false;
  // Work waiting for the next request callback, the only time requests can be placed.
  #deferred: Array<() => void> = [];
  #failure: Error | null = null;
  #ended = false;

  readonly #transaction: IDBTransaction;

  constructor(
    transaction: IDBTransaction,
    readonly tables: readonly TableName[],
  ) {
    this.#transaction = transaction;
    this.#tableSet = new Set(tables);
    // Listen before any request is made: after an abort no request can be made any more.
    this.finished = new Promise<void>((resolve, reject) => {
      transaction.addEventListener('complete', () => {
        this.#ended = true;
        resolve();
      });
      transaction.addEventListener('abort', () => {
        this.#ended = true;
        reject(this.#failure ?? asError(transaction.error, 'The transaction was aborted'));
      });
    });
    this.finished.catch(() => undefined);
    transaction.addEventListener('error', (event) => {
      // A failed write aborts the transaction (its event is not cancelled); keep its error
      // as the reason, which is more useful than the AbortError of the later requests.
      if (event.defaultPrevented) return;
      const request = event.target as IDBRequest | null;
      this.#failure ??= asError(request?.error, 'A store request failed');
    });
  }

  static begin(database: IDBDatabase, tables: readonly TableName[], mode: TransactionMode): NativeTransaction {
    const transaction = database.transaction(tables as TableName[], mode);
    return new NativeTransaction(transaction, tables);
  }

  includes(table: TableName): boolean {
    return this.#tableSet.has(table);
  }

  objectStore(table: TableName): IDBObjectStore {
    if (!this.#tableSet.has(table)) {
      throw new StoreError(`The table "${table}" is not part of this transaction`);
    }
    return this.#transaction.objectStore(table);
  }

  // Resolves with the request's result. A failed read is cancelled so that a body that
  // catches it can go on; a failed write is left to abort the whole transaction.
  request<T>(request: IDBRequest<T>, kind: 'read' | 'write'): Promise<T> {
    this.#pendingRequests += 1;
    return new Promise<T>((resolve, reject) => {
      request.onsuccess = () => {
        this.#requestSettled();
        resolve(request.result);
      };
      request.onerror = (event) => {
        if (kind === 'read') event.preventDefault();
        this.#requestSettled();
        reject(this.#failure ?? asError(request.error, 'A store request failed'));
      };
    });
  }

  // Aborts with the given reason unless the transaction already ended. Used when a body or
  // one of the transaction's writes fails.
  abort(reason: unknown): void {
    this.#keepingAlive = false;
    if (this.#ended) {
      this.#runDeferredNow();
      return;
    }
    this.#failure ??= asError(reason, 'The transaction was aborted');
    try {
      this.#transaction.abort();
    } catch {
      // Already committing or finished: `finished` tells what happened.
    }
    this.#runDeferredNow();
  }

  // Asks the platform to commit once the requests made so far are done.
  commit(): void {
    this.#keepingAlive = false;
    this.#runDeferredNow();
    if (this.#ended) return;
    try {
      this.#transaction.commit?.();
    } catch {
      // Not active right now (the body's last await was not a store request): with the
      // keep-alive stopped, the platform commits by itself when its last request is done.
    }
  }

  // The platform commits a transaction as soon as it has no request left at the end of a
  // task. A transaction body may await anything (a timer, a computation in steps), so while
  // it runs one cheap read is always kept waiting on the transaction.
  startKeepAlive(): void {
    this.#keepingAlive = true;
    if (this.#pendingRequests === 0) this.#issueKeepAlive();
  }

  // Requests can only be placed while the transaction is active: in the task that created it
  // and in the callbacks of its requests. Work that comes later (after a body awaited a timer)
  // runs in the next callback, which the keep-alive guarantees.
  deferUntilActive(work: () => void): void {
    if (!this.#keepingAlive || this.#ended) {
      work();
      return;
    }
    this.#deferred.push(work);
    if (this.#pendingRequests === 0) this.#issueKeepAlive();
  }

  #requestSettled(): void {
    this.#pendingRequests -= 1;
    if (this.#deferred.length > 0) {
      const waiting = this.#deferred;
      this.#deferred = [];
      for (const work of waiting) work();
    }
    if (this.#keepingAlive && this.#pendingRequests === 0) this.#issueKeepAlive();
  }

  #issueKeepAlive(): void {
    if (this.#ended) return;
    let probe: IDBRequest;
    try {
      probe = this.#transaction.objectStore(this.tables[0] as TableName).get(KEEP_ALIVE_KEY);
    } catch {
      this.#keepingAlive = false;
      this.#runDeferredNow();
      return;
    }
    this.#pendingRequests += 1;
    probe.onsuccess = () => this.#requestSettled();
    probe.onerror = (event) => {
      event.preventDefault();
      this.#keepingAlive = false;
      this.#pendingRequests -= 1;
      this.#runDeferredNow();
    };
  }

  // The transaction can no longer be kept: waiting work runs now and fails with the platform's error.
  #runDeferredNow(): void {
    const waiting = this.#deferred;
    this.#deferred = [];
    for (const work of waiting) work();
  }
}

// An empty list is a valid key that no record of this program uses.
const KEEP_ALIVE_KEY: IDBValidKey = [];
