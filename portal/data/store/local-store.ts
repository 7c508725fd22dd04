// The client's own database over the page's indexed database: eight tables, opened at the
// first operation, with explicit read-write transactions and a change notification after
// every commit.
import type { ChangeSet } from './change-set';
import { ChangeHub } from './change-hub';
import { NativeTransaction, type TransactionMode } from './native-transaction';
import type { OperationContext } from './operation-context';
import type { ReadSet } from './read-set';
import { DATABASE_NAME, SCHEMA_VERSION, tableNames, tableShape, type QueryableField, type TableName } from './schema';
import { convertNumericIds } from './text-ids';
import { markRowsUnclaimed } from './unclaimed-rows';
import { StoreError, asError } from './store-error';
import { Table, type QueryValue, type Selection } from './table';
import { runTransaction, type TransactionBody } from './transaction';

export type StoreTables = { readonly [N in TableName]: Table<N> };
export type { TransactionTables } from './transaction';

export interface LocalStoreOptions {
  // The indexed database to use; the page's own when not given. Looked up at the first operation.
  factory?: IDBFactory | (() => IDBFactory | undefined);
  databaseName?: string;
}

type OpenState =
  | { readonly kind: 'closed' }
  | { readonly kind: 'opening'; readonly waiting: Array<(database: IDBDatabase | null, error: Error | null) => void> }
  | { readonly kind: 'open'; readonly database: IDBDatabase }
  | { readonly kind: 'failed'; readonly error: Error };

// Read-only view of the tables, given to live query functions.
export type StoreReader = { readonly [N in TableName]: ReadOnlyTable<N> };
export type ReadOnlyTable<N extends TableName> = Pick<Table<N>, 'get' | 'toArray'> & {
  where<F extends QueryableField<N>>(field: F): ReadOnlyWhereClause<N, F>;
};
export interface ReadOnlyWhereClause<N extends TableName, F extends QueryableField<N>> {
  equals(value: QueryValue<N, F>): ReadOnlySelection<N>;
  anyOf(values: readonly QueryValue<N, F>[]): ReadOnlySelection<N>;
}
export type ReadOnlySelection<N extends TableName> = Pick<Selection<N>, 'toArray' | 'sortBy'>;

export interface LocalStore extends StoreTables {}

export class LocalStore {
  // Every committed read-write transaction publishes its change set here.
  readonly changes = new ChangeHub();
  readonly databaseName: string;
  readonly #factorySource: () => IDBFactory | undefined;
  #state: OpenState = { kind: 'closed' };
  readonly #ownTransactions: OperationContext = {
    readSet: null,
    run: (table, mode, work) => this.#runAlone(table, mode, work),
  };

  constructor(options: LocalStoreOptions = {}) {
    const { factory } = options;
    this.#factorySource = typeof factory === 'function' ? factory : () => factory ?? globalThis.indexedDB;
    this.databaseName = options.databaseName ?? DATABASE_NAME;
    const self = this as unknown as Record<TableName, Table<TableName>>;
    for (const name of tableNames) self[name] = new Table(name, this.#ownTransactions);
  }

  // Tables whose reads note what they covered in the given read set; writes through them fail.
  reader(readSet: ReadSet): StoreReader {
    const context: OperationContext = {
      readSet,
      run: (table, mode, work) =>
        mode === 'readonly' ? this.#runAlone(table, mode, work) : Promise.reject(new StoreError('A live query can only read')),
    };
    const reader = {} as Record<TableName, Table<TableName>>;
    for (const name of tableNames) reader[name] = new Table(name, context);
    return reader as unknown as StoreReader;
  }

  table<N extends TableName>(name: N): Table<N> {
    return (this as unknown as StoreTables)[name];
  }

  // Runs the body with write access to exactly the listed tables. Its writes are committed
  // together when it completes; when it fails, or one of its writes fails, none of them is
  // kept and the transaction fails with that error. The body must reach the store only
  // through the tables it is given: an operation on the store itself would wait for this
  // transaction to end, and awaiting it from the body would never finish.
  transaction<N extends TableName, R>(tableList: readonly N[], body: TransactionBody<N, R>): Promise<R> {
    return new Promise<R>((resolve, reject) => {
      const unknown = tableList.filter((name) => !tableNames.includes(name));
      if (unknown.length > 0 || tableList.length === 0) {
        reject(new StoreError(unknown.length > 0 ? `Unknown table "${unknown[0]}"` : 'A transaction needs at least one table'));
        return;
      }
      this.#withDatabase((database, openError) => {
        if (!database) return reject(openError);
        runTransaction(database, [...new Set(tableList)], body, (native) => this.#publish(native)).then(resolve, reject);
      });
    });
  }

  // An operation outside an explicit transaction is a transaction of its own.
  #runAlone<T>(table: TableName, mode: TransactionMode, work: (transaction: NativeTransaction) => Promise<T>): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      this.#withDatabase((database, openError) => {
        if (!database) return reject(openError);
        let native: NativeTransaction;
        try {
          native = NativeTransaction.begin(database, [table], mode);
        } catch (error) {
          return reject(error);
        }
        let outcome: Promise<T>;
        try {
          outcome = work(native);
        } catch (error) {
          outcome = Promise.reject(error);
        }
        outcome.then(
          (value) => {
            if (mode === 'readonly') return resolve(value);
            native.commit();
            native.finished.then(() => {
              this.#publish(native);
              resolve(value);
            }, reject);
          },
          (error: unknown) => {
            native.abort(error);
            if (mode === 'readonly') return reject(error);
            native.finished.then(
              () => reject(error),
              () => reject(error),
            );
          },
        );
      });
    });
  }

  #publish(native: NativeTransaction): void {
    if (native.changes.isEmpty()) return;
    const changes: ChangeSet = native.changes.build();
    this.changes.publish(changes);
  }

  // Calls back with the open database, at once when it is open; otherwise after opening, in
  // the order the calls were made, so that transactions still start in the order requested.
  #withDatabase(callback: (database: IDBDatabase | null, error: Error | null) => void): void {
    const state = this.#state;
    switch (state.kind) {
      case 'open':
        return callback(state.database, null);
      case 'failed':
        return callback(null, state.error);
      case 'opening':
        state.waiting.push(callback);
        return;
      case 'closed':
        this.#state = { kind: 'opening', waiting: [callback] };
        this.#open();
    }
  }

  #open(): void {
    let request: IDBOpenDBRequest;
    try {
      const factory = this.#factorySource();
      if (!factory) throw new StoreError('This page offers no indexed database, so the local store cannot be opened');
      request = factory.open(this.databaseName, SCHEMA_VERSION);
    } catch (error) {
      this.#settleOpening(null, asError(error, 'The local store could not be opened'));
      return;
    }
    request.onupgradeneeded = (event) => upgradeTables(request.result, request.transaction as IDBTransaction, event.oldVersion);
    request.onsuccess = () => this.#settleOpening(request.result, null);
    request.onerror = (event) => {
      event.preventDefault();
      this.#settleOpening(null, asError(request.error, 'The local store could not be opened'));
    };
  }

  #settleOpening(database: IDBDatabase | null, error: Error | null): void {
    // The platform closes the connection when the page's storage is cleared under it; the
    // next operation then opens the database again instead of failing for the page's life.
    database?.addEventListener('close', () => {
      if (this.#state.kind === 'open' && this.#state.database === database) this.#state = { kind: 'closed' };
    });
    const previous = this.#state;
    this.#state = database ? { kind: 'open', database } : { kind: 'failed', error: error as Error };
    if (previous.kind !== 'opening') return;
    for (const callback of previous.waiting) callback(database, error);
  }
}

// Brings the database to the current version: every table and index that is missing is
// made, number ids stored before version 3 become text, and rows stored before version 2 are
// handed over as unclaimed (see unclaimed-rows.ts).
function upgradeTables(database: IDBDatabase, transaction: IDBTransaction, oldVersion: number): void {
  for (const name of tableNames) {
    const shape = tableShape(name);
    const store = database.objectStoreNames.contains(name)
      ? transaction.objectStore(name)
      : database.createObjectStore(name, { keyPath: shape.primaryKey, autoIncrement: shape.assignedKey });
    for (const index of shape.indexes) {
      if (!store.indexNames.contains(index.name)) store.createIndex(index.name, index.keyPath as string | string[], { unique: false });
    }
  }
  if (oldVersion >= 1 && oldVersion < 3) convertNumericIds(transaction);
  if (oldVersion >= 1 && oldVersion < 2) markRowsUnclaimed(transaction);
}
