// Where a table operation runs: in a transaction of its own, inside an explicit transaction,
// or as a read of a live query run that records what it read.
import type { NativeTransaction, TransactionMode } from './native-transaction';
import type { ReadSet } from './read-set';
import type { TableName } from './schema';

export interface OperationContext {
  // Runs one operation's requests on a transaction that covers `table`. A failed write
  // discards the transaction it ran in; a failed read only fails itself.
  run<T>(table: TableName, mode: TransactionMode, work: (transaction: NativeTransaction) => Promise<T>): Promise<T>;
  // Set while a live query runs: every read notes here what it covered.
  readonly readSet: ReadSet | null;
}
