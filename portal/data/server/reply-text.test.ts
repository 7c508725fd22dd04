import { expect, test } from 'vitest';
import { replyText } from './reply-text';

// A reply whose body arrives in the given pieces of bytes.
function replyInPieces(pieces: Uint8Array[]): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const piece of pieces) controller.enqueue(piece);
      controller.close();
    },
  });
  return new Response(body);
}

function cutAt(bytes: Uint8Array, cuts: number[]): Uint8Array[] {
  const edges = [0, ...cuts, bytes.length];
  return edges.slice(1).map((end, index) => bytes.slice(edges[index], end));
}

const encoded = (text: string) => new TextEncoder().encode(text);
const withBytes = (...parts: (string | number[])[]) => {
  const arrays = parts.map((part) => (typeof part === 'string' ? encoded(part) : Uint8Array.from(part)));
  const all = new Uint8Array(arrays.reduce((sum, array) => sum + array.length, 0));
  let at = 0;
  for (const array of arrays) {
    all.set(array, at);
    at += array.length;
  }
  return all;
};

// Each body read whole by text() and piece by piece, cut inside its multi-byte characters.
test.each([
  ['a character of two bytes cut in half', encoded('{"title":"Brüche"}'), [13]],
  ['a character of four bytes cut after each byte', encoded('["✓ 😀 done"]'), [6, 7, 8, 9]],
  ['a leading byte-order mark cut from the text', withBytes([0xef, 0xbb, 0xbf], '{"a":1}'), [1, 2]],
  ['a bad byte and a character left unfinished at the end', withBytes('{"a":"', [0xff], '"}', [0xe2, 0x9c]), [7]],
  ['one byte at a time', encoded('{"é":"ñ"}'), [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]],
  ['an empty body', new Uint8Array(0), []],
] as const)('%s reads as text() reads it', async (_case, bytes, cuts) => {
  const whole = await new Response(bytes).text();
  expect(await replyText(replyInPieces(cutAt(bytes, [...cuts])))).toBe(whole);
});

test('a body that breaks off fails the read', async () => {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(encoded('{"a":'));
      controller.error(new TypeError('network connection lost'));
    },
  });
  await expect(replyText(new Response(body))).rejects.toThrow('network connection lost');
});
