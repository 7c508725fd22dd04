// What one committed read-write transaction changed, per table: the primary keys it wrote
// and the index values it touched. Live queries compare it with what they read.
import { indexValueOf } from './index-value';
import { keyIdentity, type StoreKey } from './keys';
import { tableShape, type TableName } from './schema';

// One write operation of this many records or more marks the whole table instead of
// listing its keys, so that a large download does not build a large change set.
export const WHOLE_TABLE_THRESHOLD = 50;

export interface TableChange {
  // Every key and every index value of the table counts as changed.
  readonly whole: boolean;
  readonly keys: readonly StoreKey[];
  readonly indexValues: ReadonlyMap<string, readonly StoreKey[]>;
}

export type ChangeSet = ReadonlyMap<TableName, TableChange>;

interface MutableTableChange {
  whole: boolean;
  keys: StoreKey[];
  indexValues: Map<string, StoreKey[]>;
}

type Fields = Readonly<Record<string, unknown>>;

export class ChangeSetBuilder {
  readonly #tables = new Map<TableName, MutableTableChange>();

  markWholeTable(table: TableName): void {
    const change = this.#tableChange(table);
    change.whole = true;
    change.keys = [];
    change.indexValues.clear();
  }

  // A put: the key and the new value of every index under which the record is now listed.
  recordPut(table: TableName, key: StoreKey, row: Fields): void {
    const change = this.#tableChange(table);
    if (change.whole) return;
    change.keys.push(key);
    for (const index of tableShape(table).indexes) {
      const value = indexValueOf(row, index);
      if (value !== undefined) pushIndexValue(change, index.name, value);
    }
  }

  // A delete: the key and every index value under which the record was listed.
  recordDelete(table: TableName, key: StoreKey, row: Fields): void {
    this.recordPut(table, key, row);
  }

  // A rewrite by modify: the key, and the old and the new value of each index whose value changed.
  recordRewrite(table: TableName, key: StoreKey, before: Fields, after: Fields): void {
    const change = this.#tableChange(table);
    if (change.whole) return;
    change.keys.push(key);
    for (const index of tableShape(table).indexes) {
      const oldValue = indexValueOf(before, index);
      const newValue = indexValueOf(after, index);
      const oldKey = oldValue === undefined ? null : keyIdentity(oldValue);
      const newKey = newValue === undefined ? null : keyIdentity(newValue);
      if (oldKey === newKey) continue;
      if (oldValue !== undefined) pushIndexValue(change, index.name, oldValue);
      if (newValue !== undefined) pushIndexValue(change, index.name, newValue);
    }
  }

  isEmpty(): boolean {
    return this.#tables.size === 0;
  }

  build(): ChangeSet {
    return new Map(this.#tables);
  }

  #tableChange(table: TableName): MutableTableChange {
    let change = this.#tables.get(table);
    if (!change) {
      change = { whole: false, keys: [], indexValues: new Map() };
      this.#tables.set(table, change);
    }
    return change;
  }
}

function pushIndexValue(change: MutableTableChange, field: string, value: StoreKey): void {
  const values = change.indexValues.get(field);
  if (values) values.push(value);
  else change.indexValues.set(field, [value]);
}
