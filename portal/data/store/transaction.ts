// An explicit read-write transaction over a list of tables: the body's reads and writes form
// one unit on one platform transaction, committed together when the body completes and
// discarded when it fails or one of its writes fails.
import { NativeTransaction, type TransactionMode } from './native-transaction';
import type { OperationContext } from './operation-context';
import { tableNames, type TableName } from './schema';
import { StoreError } from './store-error';
import { Table } from './table';

// Inside a transaction only the listed tables can be reached.
export type TransactionTables<N extends TableName> = { readonly [K in N]: Table<K> };
export type TransactionBody<N extends TableName, R> = (tables: TransactionTables<N>) => Promise<R> | R;

// Must be called in the task that asked for the transaction, so that transactions whose
// tables overlap start, and so run, in the order they were asked for.
export function runTransaction<N extends TableName, R>(
  database: IDBDatabase,
  tables: readonly N[],
  body: TransactionBody<N, R>,
  publish: (committed: NativeTransaction) => void,
): Promise<R> {
  let native: NativeTransaction;
  try {
    native = NativeTransaction.begin(database, tables, 'readwrite');
  } catch (error) {
    return Promise.reject(error);
  }
  native.startKeepAlive();
  const context = new ExplicitTransactionContext(native);
  const handle = {} as Record<TableName, Table<TableName>>;
  // Unlisted tables are there too, so that reaching one fails with a clear message.
  for (const name of tableNames) handle[name] = new Table(name, context);

  let outcome: Promise<R>;
  try {
    outcome = Promise.resolve(body(handle as unknown as TransactionTables<N>));
  } catch (error) {
    outcome = Promise.reject(error);
  }
  return outcome.then(
    async (value) => {
      native.commit();
      await native.finished;
      publish(native);
      return value;
    },
    async (error: unknown) => {
      native.abort(error);
      await native.finished.catch(() => undefined);
      throw error;
    },
  );
}

// Operations of one explicit transaction: all on its platform transaction. A failed write
// discards the whole transaction, even when the body catches the error, because part of
// that write may already be in the transaction.
class ExplicitTransactionContext implements OperationContext {
  readonly readSet = null;

  constructor(private readonly native: NativeTransaction) {}

  run<T>(table: TableName, mode: TransactionMode, work: (transaction: NativeTransaction) => Promise<T>): Promise<T> {
    const native = this.native;
    const attempt = (): Promise<T> => {
      if (!native.includes(table)) return Promise.reject(new StoreError(`The table "${table}" is not part of this transaction`));
      try {
        return work(native);
      } catch (error) {
        return Promise.reject(error);
      }
    };
    // Every operation places its first request before it awaits anything, so an inactive
    // transaction refuses that first request and nothing of the operation is placed yet:
    // it is safe to run it again at the next request callback.
    const result = attempt().catch((error: unknown) => {
      if (!isInactiveTransactionError(error)) throw error;
      return new Promise<T>((resolve, reject) => native.deferUntilActive(() => attempt().then(resolve, reject)));
    });
    if (mode === 'readwrite') result.catch((error: unknown) => native.abort(error));
    return result;
  }
}

function isInactiveTransactionError(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'TransactionInactiveError';
}
