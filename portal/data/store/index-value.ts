// The value under which a record is listed in an index, as the platform computes it: the
// field's value, or for a compound index the list of its fields' values. A record whose
// value is no valid key (a field absent, null or a boolean) is not listed at all.
import { isValidKey, type StoreKey } from './keys';
import type { IndexShape } from './schema';

export function indexValueOf(row: Readonly<Record<string, unknown>>, index: IndexShape): StoreKey | undefined {
  if (typeof index.keyPath === 'string') {
    const value = row[index.keyPath];
    return isValidKey(value) ? value : undefined;
  }
  const values: StoreKey[] = [];
  for (const field of index.keyPath) {
    const value = row[field];
    if (!isValidKey(value)) return undefined;
    values.push(value);
  }
  return values;
}
