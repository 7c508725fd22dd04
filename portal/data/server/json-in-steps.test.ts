import { describe, expect, test } from 'vitest';
import { parseReplyBodyInTurns, parsingJsonInSteps } from './json-in-steps';

function parsedInSteps(text: string, step?: number): { value: unknown; turns: number } {
  const steps = parsingJsonInSteps(text, step);
  let turns = 0;
  for (;;) {
    const next = steps.next();
    if (next.done) return { value: next.value, turns };
    turns += 1;
  }
}

// A small seeded generator of JSON values, with the characters that could mislead a walk of
// the text: brackets, commas and escaped quotes inside strings, nested and empty arrays.
function randomValue(seed: { n: number }, depth = 0): unknown {
  const next = () => (seed.n = (seed.n * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
  const kind = Math.floor(next() * (depth > 3 ? 4 : 6));
  const texts = ['', 'a,b', '[x]', '{y}', 'quote " here', 'back\\slash', 'ü ✓ \u2028', '\\"]', 'null'];
  switch (kind) {
    case 0: return texts[Math.floor(next() * texts.length)];
    case 1: return Math.round((next() - 0.5) * 1e6) / 100;
    case 2: return next() < 0.5;
    case 3: return null;
    case 4: return Array.from({ length: Math.floor(next() * 4) }, () => randomValue(seed, depth + 1));
    default: return Object.fromEntries(Array.from({ length: Math.floor(next() * 4) }, (_, index) => [`${texts[index % texts.length]}${index}`, randomValue(seed, depth + 1)]));
  }
}

describe('JSON parsed in steps', () => {
  test.each([
    ['a bundle', '{"data":{"course":{"id":"7"},"lessons":[{"id":"l1","mediaUrls":["/a.mp4",""]},{"id":"l2"}],"questions":[],"answers":[{"id":"a1","isCorrect":true}]}}'],
    ['a top-level array', '[1, "two", [3, [4]], {"five": [5]}]'],
    ['an empty array and one of empty arrays', '{"a": [], "b": [ [], [ ] ]}'],
    ['strings holding brackets, commas and escaped quotes', '{"a\\"]": ["],[", "\\\\", "x\\"y", "{"]}'],
    ['no array at all', '{"a": {"b": "c"}, "d": 1e3}'],
    ['a scalar', ' "text" '],
    ['space around everything', ' [ 1 , 2 ]\n'],
    ['a key like a prototype', '{"__proto__": [1], "x": 2}'],
  ])('%s: the same value as one parse', (_name, text) => {
    expect(parsedInSteps(text).value).toEqual(JSON.parse(text));
  });

  test('seeded random values come back as one parse gives them, in steps of every size', () => {
    const seed = { n: 42 };
    for (let round = 0; round < 300; round++) {
      const text = JSON.stringify({ data: randomValue(seed), list: [randomValue(seed), randomValue(seed)] }, null, round % 2 === 0 ? 1 : undefined);
      expect(parsedInSteps(text, 1 + (round % 7)).value).toEqual(JSON.parse(text));
    }
  });

  test.each([
    ['[1,]'],
    ['[,1]'],
    ['[,]'],
    ['[1 2]'],
    ['[1}'],
    ['{"a":[1}]'],
    ['[{]}'],
    ['[1]]'],
    ['[[1]'],
    ['{"a": ["unterminated]}'],
    ['[1], [2]'],
    ['<html>[1]</html>'],
  ])('%s is refused, as one parse refuses it', (text) => {
    expect(() => JSON.parse(text)).toThrow();
    expect(() => parsedInSteps(text)).toThrow();
  });

  test('a long array gives the page turns while it is read', () => {
    const text = JSON.stringify({ answers: Array.from({ length: 20_000 }, (_, index) => ({ id: `a${index}`, text: 'x' })) });
    const { value, turns } = parsedInSteps(text);
    expect(value).toEqual(JSON.parse(text));
    expect(turns).toBeGreaterThan(10);
  });

  test('a long reply that is not JSON comes back as its text, as any reply does', async () => {
    const text = `<html>${'['.repeat(10)}</html>`;
    expect(await parseReplyBodyInTurns(text)).toBe(text);
    expect(await parseReplyBodyInTurns('[1,2]')).toEqual([1, 2]);
  });
});
