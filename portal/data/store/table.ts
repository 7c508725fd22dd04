// The operations on one table: get, put, bulkPut, toArray and the `where` selections.
// Each operation checks its own input inside its transaction, so that a bad record in an
// explicit transaction discards the transaction instead of leaving half of it behind.
import { WHOLE_TABLE_THRESHOLD } from './change-set';
import { compareKeys, describeValue, isValidKey, keyIdentity, type StoreKey } from './keys';
import type { NativeTransaction } from './native-transaction';
import type { OperationContext } from './operation-context';
import { indexValueOf } from './index-value';
import {
  findIndex,
  tableShape,
  type PrimaryKeyField,
  type PrimaryKeyOf,
  type QueryableField,
  type QueryValue,
  type RowOf,
  type TableName,
  type TableShape,
  type WritableRow,
} from './schema';
import { StoreError } from './store-error';

// modify works through its selection in chunks of this many records, each chunk one write operation.
export const MODIFY_CHUNK_SIZE = 200;

type Fields = Record<string, unknown>;

export type { QueryValue };
export type Changes<N extends TableName> = Partial<Omit<RowOf<N>, PrimaryKeyField<N>>>;

export class Table<N extends TableName> {
  readonly #shape: TableShape;

  readonly #context: OperationContext;

  constructor(
    readonly name: N,
    context: OperationContext,
  ) {
    this.#context = context;
    this.#shape = tableShape(name);
  }

  // The record with this primary key, or undefined.
  get(key: PrimaryKeyOf<N>): Promise<RowOf<N> | undefined> {
    return this.#context.run(this.name, 'readonly', async (transaction) => {
      requireKey(key, `get on "${this.name}"`);
      this.#context.readSet?.key(this.name, key);
      return transaction.request<RowOf<N> | undefined>(transaction.objectStore(this.name).get(key), 'read');
    });
  }

  // Inserts or replaces the whole record; yields its key (the assigned one for a new progress record).
  put(row: WritableRow<N>): Promise<PrimaryKeyOf<N>> {
    return this.#context.run(this.name, 'readwrite', async (transaction) => {
      this.#checkWritable(row, 0);
      const key = await transaction.request(transaction.objectStore(this.name).put(row), 'write');
      transaction.changes.recordPut(this.name, key as StoreKey, row as Fields);
      return key as PrimaryKeyOf<N>;
    });
  }

  // put of every record, as one write operation: when any record cannot be stored, none is.
  bulkPut(rows: readonly WritableRow<N>[]): Promise<void> {
    return this.#context.run(this.name, 'readwrite', async (transaction) => {
      rows.forEach((row, position) => this.#checkWritable(row, position));
      if (rows.length === 0) return;
      const store = transaction.objectStore(this.name);
      if (rows.length >= WHOLE_TABLE_THRESHOLD) {
        transaction.changes.markWholeTable(this.name);
        await putInChunks(transaction, store, rows);
        return;
      }
      const keys = await Promise.all(rows.map((row) => transaction.request(store.put(row), 'write')));
      rows.forEach((row, position) => transaction.changes.recordPut(this.name, keys[position] as StoreKey, row as Fields));
    });
  }

  // Removes the record with this key; removing an absent record is no error. Used only for
  // rows that stand for something else, never for a record a student made.
  delete(key: PrimaryKeyOf<N>): Promise<void> {
    return this.#context.run(this.name, 'readwrite', async (transaction) => {
      requireKey(key, `delete on "${this.name}"`);
      const store = transaction.objectStore(this.name);
      const before = await transaction.request<RowOf<N> | undefined>(store.get(key), 'read');
      if (before === undefined) return;
      await transaction.request(store.delete(key), 'write');
      transaction.changes.recordDelete(this.name, key, before as unknown as Fields);
    });
  }

  // The primary keys of the records whose field (the primary key or an index) lies from lower
  // to upper, both included, in the field's order: which records there are, without reading
  // the records themselves. With `limit`, only the first so many.
  primaryKeysBetween<F extends QueryableField<N>>(field: F, lower: QueryValue<N, F>, upper: QueryValue<N, F>, limit?: number): Promise<PrimaryKeyOf<N>[]> {
    return this.#keyRangeRead(field, lower, upper, [], (source, range) => source.getAllKeys(range, limit)) as Promise<PrimaryKeyOf<N>[]>;
  }

  // The records themselves, in the same order and with the same limit as primaryKeysBetween.
  recordsBetween<F extends QueryableField<N>>(field: F, lower: QueryValue<N, F>, upper: QueryValue<N, F>, limit?: number): Promise<RowOf<N>[]> {
    return this.#keyRangeRead(field, lower, upper, [], (source, range) => source.getAll(range, limit)) as Promise<RowOf<N>[]>;
  }

  // How many records primaryKeysBetween would give without a limit.
  countBetween<F extends QueryableField<N>>(field: F, lower: QueryValue<N, F>, upper: QueryValue<N, F>): Promise<number> {
    return this.#keyRangeRead(field, lower, upper, 0, (source, range) => source.count(range));
  }

  #keyRangeRead<F extends QueryableField<N>, T>(field: F, lower: QueryValue<N, F>, upper: QueryValue<N, F>, none: T, read: (source: IDBObjectStore | IDBIndex, range: IDBKeyRange) => IDBRequest<T>): Promise<T> {
    return this.#context.run(this.name, 'readonly', async (transaction) => {
      requireKey(lower, `a key range read on "${this.name}.${field}"`);
      requireKey(upper, `a key range read on "${this.name}.${field}"`);
      if (compareKeys(lower, upper) > 0) return none;
      this.#context.readSet?.range(this.name, field, lower, upper);
      const store = transaction.objectStore(this.name);
      return transaction.request(read(field === this.#shape.primaryKey ? store : store.index(field), IDBKeyRange.bound(lower, upper)), 'read');
    });
  }

  // delete of every key, as one write operation, without reading the records first: the
  // table counts as changed as a whole. For freeing many rows at once (a removed download).
  bulkDelete(keys: readonly PrimaryKeyOf<N>[]): Promise<void> {
    return this.#context.run(this.name, 'readwrite', async (transaction) => {
      keys.forEach((key) => requireKey(key, `bulkDelete on "${this.name}"`));
      if (keys.length === 0) return;
      const store = transaction.objectStore(this.name);
      transaction.changes.markWholeTable(this.name);
      let last: IDBRequest<undefined> | undefined;
      for (const key of keys) last = store.delete(key as IDBValidKey);
      await transaction.request(last as IDBRequest<undefined>, 'write');
    });
  }

  // All records, ascending by primary key.
  toArray(): Promise<RowOf<N>[]> {
    return this.#context.run(this.name, 'readonly', (transaction) => {
      this.#context.readSet?.wholeTable(this.name);
      return transaction.request<RowOf<N>[]>(transaction.objectStore(this.name).getAll(), 'read');
    });
  }

  where<F extends QueryableField<N>>(field: F): WhereClause<N, F> {
    return new WhereClause(this.name, field, this.#context);
  }

  #checkWritable(row: unknown, position: number): void {
    if (typeof row !== 'object' || row === null || Array.isArray(row)) {
      throw new StoreError(`Record ${position + 1} for "${this.name}" is ${describeValue(row)}, not a record`);
    }
    const key = (row as Fields)[this.#shape.primaryKey];
    if (this.#shape.assignedKey && key === undefined) return;
    if (!isValidKey(key)) {
      throw new StoreError(
        `Record ${position + 1} for "${this.name}" has no valid key in "${this.#shape.primaryKey}" (it is ${describeValue(key)})`,
      );
    }
  }
}

export class WhereClause<N extends TableName, F extends QueryableField<N>> {
  readonly #table: N;
  readonly #field: F;
  readonly #context: OperationContext;

  constructor(
    table: N,
    field: F,
    context: OperationContext,

  ) {
    this.#table = table;
    this.#field = field;
    this.#context = context;
  }

  // The records whose field equals the value, ascending by primary key.
  equals(value: QueryValue<N, F>): Selection<N> {
    return new Selection(this.#table, this.#field, [value], this.#context, 'equals');
  }

  // The records whose field equals any of the values, ordered by the field's value, then by
  // primary key; the order of the list does not matter and an empty list selects nothing.
  anyOf(values: readonly QueryValue<N, F>[]): Selection<N> {
    return new Selection(this.#table, this.#field, values, this.#context, 'anyOf');
  }
}

export class Selection<N extends TableName> {
  readonly #shape: TableShape;

  readonly #table: N;
  readonly #field: string;
  readonly #values: readonly unknown[];
  readonly #context: OperationContext;
  readonly #operation: 'equals' | 'anyOf';
  // Records read that fail it are left out of the selection.
  readonly #test: ((row: RowOf<N>) => boolean) | null;

  constructor(
    table: N,
    field: string,
    values: readonly unknown[],
    context: OperationContext,
    operation: 'equals' | 'anyOf',
    test: ((row: RowOf<N>) => boolean) | null = null,
  ) {
    this.#test = test;
    this.#table = table;
    this.#field = field;
    this.#values = values;
    this.#context = context;
    this.#operation = operation;
    this.#shape = tableShape(table);
  }

  // The same selection narrowed to the records for which the test holds. The index is read
  // as before; the test runs on what it gives, so it costs nothing in requests.
  filter(test: (row: RowOf<N>) => boolean): Selection<N> {
    const previous = this.#test;
    const combined = previous ? (row: RowOf<N>) => previous(row) && test(row) : test;
    return new Selection(this.#table, this.#field, this.#values, this.#context, this.#operation, combined);
  }

  toArray(): Promise<RowOf<N>[]> {
    return this.#context.run(this.#table, 'readonly', (transaction) => this.#read(transaction, true));
  }

  // Sorted by the field with the ordinary < and > of its values; values that are neither
  // less nor greater (equal, absent, not comparable) count as equal and keep the selection's order.
  async sortBy(field: keyof RowOf<N> & string): Promise<RowOf<N>[]> {
    const rows = await this.toArray();
    return rows.sort((a, b) => compareLoosely((a as unknown as Fields)[field], (b as unknown as Fields)[field]));
  }

  // Sets the given fields on every selected record and yields the number selected. Records
  // that already hold every given value are not rewritten. Values are compared as Object.is
  // does: this client only ever sets flags with it, so a list or record value is always
  // written again.
  modify(changes: Changes<N>): Promise<number> {
    return this.#context.run(this.#table, 'readwrite', async (transaction) => {
      const entries = Object.entries(changes as Fields);
      if (entries.some(([field]) => field === this.#shape.primaryKey)) {
        throw new StoreError(`modify on "${this.#table}" cannot change the primary key "${this.#shape.primaryKey}"`);
      }
      const rows = (await this.#read(transaction, false)) as unknown as Fields[];
      const store = transaction.objectStore(this.#table);
      let last: IDBRequest<IDBValidKey> | undefined;
      for (let start = 0; start < rows.length; start += MODIFY_CHUNK_SIZE) {
        const rewrites = rows.slice(start, start + MODIFY_CHUNK_SIZE).filter((row) => !entries.every(([field, value]) => Object.is(row[field], value)));
        const wholeTable = rewrites.length >= WHOLE_TABLE_THRESHOLD;
        if (wholeTable) transaction.changes.markWholeTable(this.#table);
        for (const row of rewrites) {
          const updated: Fields = { ...row };
          for (const [field, value] of entries) updated[field] = value;
          if (!wholeTable) transaction.changes.recordRewrite(this.#table, row[this.#shape.primaryKey] as StoreKey, row, updated);
          last = store.put(updated);
        }
      }
      if (last) await transaction.request(last, 'write');
      return rows.length;
    });
  }

  // Whether the range from the first to the last wanted key holds at most twice as many
  // records as are wanted, so that reading the range wastes little.
  async #isDense(transaction: NativeTransaction, range: IDBKeyRange, wanted: number): Promise<boolean> {
    const count = await transaction.request<number>(transaction.objectStore(this.#table).count(range), 'read');
    return count <= wanted * 2;
  }

  // The records under one index value. Thousands of them (a big course's lessons or
  // questions) are read by their keys in groups of neighbouring keys, each copied onto the
  // page in a turn of its own instead of all in one; but only where they lie together.
  async #readOneValue(transaction: NativeTransaction, index: IDBIndex, value: StoreKey, KeyRange: typeof IDBKeyRange): Promise<RowOf<N>[]> {
    // The first group's keys, and one more to tell whether there are more than a group.
    const firstKeys = await transaction.request<IDBValidKey[]>(index.getAllKeys(value, READ_GROUP + 1), 'read');
    // Judged on the first group's range alone: counting the whole range would walk every
    // record between the first key and the last, everyone else's included. Records scattered
    // among others' (one student's rows among ten students') are read in one go, since each
    // group would read many times the records it keeps.
    if (firstKeys.length <= READ_GROUP || !(await this.#isDense(transaction, KeyRange.bound(firstKeys[0], firstKeys[READ_GROUP - 1]), READ_GROUP))) {
      return transaction.request<RowOf<N>[]>(index.getAll(value), 'read');
    }
    const keys = await transaction.request<IDBValidKey[]>(index.getAllKeys(value), 'read');
    const store = transaction.objectStore(this.#table);
    const groups: Promise<RowOf<N>[]>[] = [];
    for (let start = 0; start < keys.length; start += READ_GROUP) {
      const range = KeyRange.bound(keys[start], keys[Math.min(start + READ_GROUP, keys.length) - 1]);
      groups.push(transaction.request<RowOf<N>[]>(store.getAll(range), 'read'));
    }
    const shape = findIndex(this.#shape, this.#field)!;
    const wanted = keyIdentity(value);
    return (await Promise.all(groups)).flat().filter((row) => {
      const found = indexValueOf(row as unknown as Fields, shape);
      return found !== undefined && keyIdentity(found) === wanted;
    });
  }

  async #read(transaction: NativeTransaction, recordRead: boolean): Promise<RowOf<N>[]> {
    if (this.#field !== this.#shape.primaryKey && !findIndex(this.#shape, this.#field)) {
      throw new StoreError(`"${this.#field}" is neither the primary key nor an index of "${this.#table}"`);
    }
    for (const value of this.#values) requireKey(value, `${this.#operation} on "${this.#table}.${this.#field}"`);
    const values = distinctSorted(this.#values as StoreKey[]);
    const readSet = recordRead ? this.#context.readSet : null;
    if (readSet && values.length > 0) readSet.range(this.#table, this.#field, values[0] as StoreKey, values[values.length - 1] as StoreKey);
    if (values.length === 0) return [];

    const store = transaction.objectStore(this.#table);
    const primary = this.#field === this.#shape.primaryKey;
    const source: IDBObjectStore | IDBIndex = primary ? store : store.index(this.#field);
    let rows: RowOf<N>[];
    const KeyRange = globalThis.IDBKeyRange as typeof IDBKeyRange | undefined;
    if (KeyRange && primary && values.length >= DENSE_KEY_LIST && (await this.#isDense(transaction, KeyRange.bound(values[0], values[values.length - 1]), values.length))) {
      // Many primary keys that fill most of their range (the rows a sync just sent): one read
      // of the range, keeping the wanted keys, costs far less than one request per key.
      const wanted = new Set(values.map(keyIdentity));
      const range = await transaction.request<RowOf<N>[]>(source.getAll(KeyRange.bound(values[0], values[values.length - 1])), 'read');
      rows = range.filter((row) => wanted.has(keyIdentity((row as unknown as Fields)[this.#shape.primaryKey] as StoreKey)));
    } else if (KeyRange && !primary && values.length >= DENSE_KEY_LIST) {
      // Many index values (the choices of a whole course's questions): a read per group of
      // neighbouring values, keeping the wanted ones. One request per value would place
      // thousands at once; one read of everything would copy it all onto the page in one go.
      const index = findIndex(this.#shape, this.#field)!;
      const wanted = new Set(values.map(keyIdentity));
      const groups: Promise<RowOf<N>[]>[] = [];
      for (let start = 0; start < values.length; start += ANY_OF_GROUP) {
        const last = values[Math.min(start + ANY_OF_GROUP, values.length) - 1] as StoreKey;
        groups.push(transaction.request<RowOf<N>[]>(source.getAll(KeyRange.bound(values[start], last)), 'read'));
      }
      rows = (await Promise.all(groups)).flat().filter((row) => {
        const value = indexValueOf(row as unknown as Fields, index);
        return value !== undefined && wanted.has(keyIdentity(value));
      });
    } else if (KeyRange && !primary && values.length === 1) {
      rows = await this.#readOneValue(transaction, source as IDBIndex, values[0] as StoreKey, KeyRange);
    } else {
      const parts = await Promise.all(values.map((value) => transaction.request<RowOf<N>[]>(source.getAll(value), 'read')));
      rows = parts.length === 1 ? (parts[0] as RowOf<N>[]) : parts.flat();
    }
    if (readSet) readSet.keys(this.#table, rows.map((row) => (row as unknown as Fields)[this.#shape.primaryKey] as StoreKey));
    return this.#test ? rows.filter(this.#test) : rows;
  }
}

// Each put copies its record on the page's thread: a course of 100,000 records placed at
// once would hold the page for seconds. Puts are placed in chunks of at most PUT_TURN_MS,
// each from the success callback of an earlier chunk's last put (where the transaction is
// still active), so the page gets a turn between chunks; two chunks stay in flight so that
// the database never waits for the page.
export const PUT_CHUNK_SIZE = 1_000;
const PUT_TURN_MS = 25;
const CHUNKS_IN_FLIGHT = 2;

function putInChunks(transaction: NativeTransaction, store: IDBObjectStore, rows: readonly unknown[]): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    let next = 0;
    let inFlight = 0;
    const placeChunk = (): void => {
      const started = performance.now();
      const end = Math.min(next + PUT_CHUNK_SIZE, rows.length);
      let last: IDBRequest<IDBValidKey> | undefined;
      do last = store.put(rows[next++]);
      while (next < end && (next % 64 !== 0 || performance.now() - started < PUT_TURN_MS));
      inFlight += 1;
      transaction.request(last, 'write').then(() => {
        inFlight -= 1;
        if (next < rows.length) guarded(placeChunk);
        else if (inFlight === 0) resolve();
      }, reject);
    };
    // A record the platform cannot copy throws at its put.
    const guarded = (place: () => void) => {
      try {
        place();
      } catch (error) {
        reject(error);
      }
    };
    guarded(() => {
      for (let chunk = 0; chunk < CHUNKS_IN_FLIGHT && next < rows.length; chunk++) placeChunk();
    });
  });
}

// At or above this many keys, a primary-key anyOf considers reading their whole range, and
// an index anyOf reads ranges of ANY_OF_GROUP values.
const DENSE_KEY_LIST = 64;
const ANY_OF_GROUP = 500;
// Past this many records under one index value, they are read in groups of this many.
const READ_GROUP = 1_000;

function requireKey(value: unknown, operation: string): asserts value is StoreKey {
  if (!isValidKey(value)) throw new StoreError(`${operation} needs a valid key, got ${describeValue(value)}`);
}

function distinctSorted(values: readonly StoreKey[]): StoreKey[] {
  if (values.length <= 1) return [...values];
  const seen = new Map<string, StoreKey>();
  for (const value of values) seen.set(keyIdentity(value), value);
  return [...seen.values()].sort(compareKeys);
}

function compareLoosely(a: unknown, b: unknown): number {
  const x = a as number;
  const y = b as number;
  return x < y ? -1 : x > y ? 1 : 0;
}
