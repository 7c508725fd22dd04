import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, test } from 'vitest';
import { compareKeys, isValidKey, keyIdentity, type StoreKey } from './keys';

describe('key validity', () => {
  test.each<[string, unknown, boolean]>([
    ['a number', 5, true],
    ['zero', 0, true],
    ['infinity', -Infinity, true],
    ['NaN', Number.NaN, false],
    ['a text', '5', true],
    ['the empty text', '', true],
    // Keys to the platform, but none of this store's records is keyed or indexed by one.
    ['a date', new Date(0), false],
    ['a byte array', new Uint8Array([1, 2]), false],
    ['a list of keys', [1, 'a', [2]], true],
    ['a list holding a boolean', [1, true], false],
    ['a list with a hole', [1, , 2], false],
    ['absent', undefined, false],
    ['null', null, false],
    ['a boolean', true, false],
    ['a record', { id: 1 }, false],
  ])('%s', (_name, value, valid) => {
    expect(isValidKey(value)).toBe(valid);
  });

  test('a list that holds itself is no key', () => {
    const list: unknown[] = [1];
    list.push(list);
    expect(isValidKey(list)).toBe(false);
  });
});

describe('key order', () => {
  // Ascending as the platform orders them: numbers, texts, lists.
  const ascending: StoreKey[] = [
    -Infinity,
    -1,
    0,
    2,
    10,
    Infinity,
    '',
    '10',
    '2',
    '9',
    'Z',
    'a',
    '\u00e9',
    '\ud83d\ude00',
    '\uffff',
    [],
    [0],
    [0, 'a'],
    [1],
    ['a'],
    [[]],
  ];

  test('agrees with the platform on every pair', () => {
    const platform = new IDBFactory();
    for (const a of ascending) {
      for (const b of ascending) {
        expect(Math.sign(compareKeys(a, b)), `${String(a)} vs ${String(b)}`).toBe(platform.cmp(a, b));
      }
    }
  });

  test('the number 5 and the text 5 are different keys; 0 and -0 the same', () => {
    expect(compareKeys(5, '5')).toBeLessThan(0);
    expect(keyIdentity(5)).not.toBe(keyIdentity('5'));
    expect(compareKeys(0, -0)).toBe(0);
    expect(keyIdentity(0)).toBe(keyIdentity(-0));
    expect(keyIdentity(['a', 1])).not.toBe(keyIdentity(['a', '1']));
  });
});
