// Keys of the local database: which values are keys, how they are ordered and when two
// of them are the same key. Pure code, so change sets and read sets can be compared
// without asking the database.

// The keys this client stores under: numbers, texts and lists of them (ids, assigned
// numbers, [owner, course id] pairs and compound index values). The platform also takes
// dates and byte arrays, but no record here is keyed or indexed by one, so the store
// refuses them rather than carry their order and identity rules unused.
export type StoreKey = number | string | StoreKey[];

// Kinds in key order: numbers first, then texts and lists.
const enum KeyKind {
  Number = 0,
  Text = 1,
  List = 2,
}

function kindOf(value: unknown, seen: Set<unknown> | null): KeyKind | null {
  if (typeof value === 'number') return Number.isNaN(value) ? null : KeyKind.Number;
  if (typeof value === 'string') return KeyKind.Text;
  if (Array.isArray(value)) {
    // A list that holds itself is no key.
    const visited = seen ?? new Set<unknown>();
    if (visited.has(value)) return null;
    visited.add(value);
    for (let i = 0; i < value.length; i += 1) {
      if (!(i in value) || kindOf(value[i], visited) === null) return null;
    }
    visited.delete(value);
    return KeyKind.List;
  }
  return null;
}

export function isValidKey(value: unknown): value is StoreKey {
  return kindOf(value, null) !== null;
}

// Orders two valid keys: negative when a sorts first, 0 when they are the same key.
export function compareKeys(a: StoreKey, b: StoreKey): number {
  const kindA = kindOf(a, null);
  const kindB = kindOf(b, null);
  if (kindA === null || kindB === null) throw new TypeError('compareKeys needs two valid keys');
  if (kindA !== kindB) return kindA - kindB;
  if (kindA !== KeyKind.List) {
    // The < of texts compares UTF-16 code units, which is the key order ("10" before "9").
    return a < b ? -1 : a > b ? 1 : 0;
  }
  const x = a as StoreKey[];
  const y = b as StoreKey[];
  const length = Math.min(x.length, y.length);
  for (let i = 0; i < length; i += 1) {
    const order = compareKeys(x[i] as StoreKey, y[i] as StoreKey);
    if (order !== 0) return order;
  }
  return x.length - y.length;
}

// A text that is equal for two keys exactly when they are the same key (the number 5 and
// the text 5 differ, 0 and -0 do not), for use in sets and maps.
export function keyIdentity(key: StoreKey): string {
  if (typeof key === 'number') return 'n' + String(key);
  if (typeof key === 'string') return 's' + key;
  return 'a' + JSON.stringify(key.map(keyIdentity));
}

// Names a value in an error message without dumping a whole record.
export function describeValue(value: unknown): string {
  if (value === undefined) return 'absent';
  if (value === null) return 'null';
  if (typeof value === 'string') return JSON.stringify(value);
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (Array.isArray(value)) return 'a list';
  return `a ${typeof value === 'object' ? 'record' : typeof value}`;
}
