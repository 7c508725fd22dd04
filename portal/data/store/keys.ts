// Keys of the local database: which values are keys, how they are ordered and when two
// of them are the same key. Pure code, so change sets and read sets can be compared
// without asking the database.

// The platform's key type: numbers, texts, dates, byte arrays and lists of keys.
export type StoreKey = IDBValidKey;

// Kinds in key order: numbers first, then dates, texts, byte arrays and lists.
const enum KeyKind {
  Number = 0,
  Date = 1,
  Text = 2,
  Binary = 3,
  List = 4,
}

function kindOf(value: unknown, seen: Set<unknown> | null): KeyKind | null {
  if (typeof value === 'number') return Number.isNaN(value) ? null : KeyKind.Number;
  if (typeof value === 'string') return KeyKind.Text;
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : KeyKind.Date;
  if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) return isDetached(value) ? null : KeyKind.Binary;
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

// A byte array whose memory was handed to another thread is no key.
function isDetached(value: ArrayBuffer | ArrayBufferView): boolean {
  const buffer = value instanceof ArrayBuffer ? value : value.buffer;
  return (buffer as { detached?: boolean }).detached === true;
}

export function isValidKey(value: unknown): value is StoreKey {
  return kindOf(value, null) !== null;
}

function bytesOf(value: ArrayBuffer | ArrayBufferView): Uint8Array {
  return value instanceof ArrayBuffer ? new Uint8Array(value) : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
}

// Orders two valid keys: negative when a sorts first, 0 when they are the same key.
export function compareKeys(a: StoreKey, b: StoreKey): number {
  const kindA = kindOf(a, null);
  const kindB = kindOf(b, null);
  if (kindA === null || kindB === null) throw new TypeError('compareKeys needs two valid keys');
  if (kindA !== kindB) return kindA - kindB;
  switch (kindA) {
    case KeyKind.Number:
      return compareOrdered(a as number, b as number);
    case KeyKind.Date:
      return compareOrdered((a as Date).getTime(), (b as Date).getTime());
    case KeyKind.Text:
      // The < of texts compares UTF-16 code units, which is the key order ("10" before "9").
      return compareOrdered(a as string, b as string);
    case KeyKind.Binary: {
      const x = bytesOf(a as ArrayBuffer | ArrayBufferView);
      const y = bytesOf(b as ArrayBuffer | ArrayBufferView);
      const length = Math.min(x.length, y.length);
      for (let i = 0; i < length; i += 1) {
        if (x[i] !== y[i]) return (x[i] as number) - (y[i] as number);
      }
      return x.length - y.length;
    }
    case KeyKind.List: {
      const x = a as StoreKey[];
      const y = b as StoreKey[];
      const length = Math.min(x.length, y.length);
      for (let i = 0; i < length; i += 1) {
        const order = compareKeys(x[i] as StoreKey, y[i] as StoreKey);
        if (order !== 0) return order;
      }
      return x.length - y.length;
    }
  }
}

function compareOrdered<T extends number | string>(a: T, b: T): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

// A text that is equal for two keys exactly when they are the same key (the number 5 and
// the text 5 differ, 0 and -0 do not), for use in sets and maps.
export function keyIdentity(key: StoreKey): string {
  if (typeof key === 'number') return 'n' + String(key);
  if (typeof key === 'string') return 's' + key;
  if (key instanceof Date) return 'd' + String(key.getTime());
  if (Array.isArray(key)) return 'a' + JSON.stringify(key.map(keyIdentity));
  let hex = 'b';
  for (const byte of bytesOf(key)) hex += byte.toString(16).padStart(2, '0');
  return hex;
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
