// What one run of a live query read, per table, and whether a change set touches it.
import type { ChangeSet, TableChange } from './change-set';
import { compareKeys, keyIdentity, type StoreKey } from './keys';
import { tableShape, type TableName } from './schema';

interface KeyRange {
  readonly lower: StoreKey;
  readonly upper: StoreKey;
}

interface TableRead {
  whole: boolean;
  // Identities (keyIdentity) of the primary keys read.
  readonly keys: Set<string>;
  // Ranges read per field; the primary key field stands for ranges of primary keys.
  readonly ranges: Map<string, KeyRange[]>;
}

export class ReadSet {
  readonly #tables = new Map<TableName, TableRead>();

  // toArray reads every key of the table.
  wholeTable(table: TableName): void {
    this.#tableRead(table).whole = true;
  }

  key(table: TableName, key: StoreKey): void {
    this.#tableRead(table).keys.add(keyIdentity(key));
  }

  keys(table: TableName, keys: readonly StoreKey[]): void {
    const read = this.#tableRead(table);
    for (const key of keys) read.keys.add(keyIdentity(key));
  }

  range(table: TableName, field: string, lower: StoreKey, upper: StoreKey): void {
    const ranges = this.#tableRead(table).ranges;
    const list = ranges.get(field);
    if (list) list.push({ lower, upper });
    else ranges.set(field, [{ lower, upper }]);
  }

  overlaps(changes: ChangeSet): boolean {
    for (const [table, change] of changes) {
      const read = this.#tables.get(table);
      if (read && tableOverlaps(table, read, change)) return true;
    }
    return false;
  }

  #tableRead(table: TableName): TableRead {
    let read = this.#tables.get(table);
    if (!read) {
      read = { whole: false, keys: new Set(), ranges: new Map() };
      this.#tables.set(table, read);
    }
    return read;
  }
}

function tableOverlaps(table: TableName, read: TableRead, change: TableChange): boolean {
  if (change.whole) return true;
  if (read.whole) return change.keys.length > 0;
  const primaryKeyRanges = read.ranges.get(tableShape(table).primaryKey);
  for (const key of change.keys) {
    if (read.keys.has(keyIdentity(key))) return true;
    if (primaryKeyRanges && inAnyRange(key, primaryKeyRanges)) return true;
  }
  for (const [field, values] of change.indexValues) {
    const ranges = read.ranges.get(field);
    if (!ranges) continue;
    for (const value of values) {
      if (inAnyRange(value, ranges)) return true;
    }
  }
  return false;
}

function inAnyRange(key: StoreKey, ranges: readonly KeyRange[]): boolean {
  return ranges.some((range) => compareKeys(range.lower, key) <= 0 && compareKeys(key, range.upper) <= 0);
}
