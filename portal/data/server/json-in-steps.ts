// JSON text parsed in steps, so that a reply of megabytes (a big course's bundle) never
// holds the page for one long parse. The text is walked for its outermost arrays; each of
// their elements is parsed on its own, and the text around them is parsed last with each
// array standing as a placeholder "[n]", which the reviver swaps for the parsed array. Every
// character lands in one parsed piece or is one of the walked brackets and commas, so a text
// JSON.parse refuses is refused here too.

import { runInTurns } from '../turns/work-in-turns';
import { parseReplyBody } from './api-payload';

// A string as a whole (so brackets inside it are skipped), or one structural character.
const TOKENS = /"[^"\\]*(?:\\.[^"\\]*)*"|[[\]{},]/g;
const CLOSING: Record<string, string> = { ']': '[', '}': '{' };

export function* parsingJsonInSteps(text: string, step = 5_000): Generator<void, unknown> {
  const arrays: unknown[][] = [];
  let around = '';
  let copiedTo = 0;
  const open: string[] = [];
  // The open outermost array: its depth (-1 when none), where its next element starts, and
  // its elements so far.
  let arrayDepth = -1;
  let elementStart = 0;
  let elements: unknown[] = [];
  let walked = 0;
  const tokens = new RegExp(TOKENS);
  for (let match = tokens.exec(text); match !== null; match = tokens.exec(text)) {
    const token = match[0];
    const at = match.index;
    if (token === '[' || token === '{') {
      if (token === '[' && arrayDepth < 0) {
        around += text.slice(copiedTo, at);
        arrayDepth = open.length;
        elementStart = at + 1;
        elements = [];
      }
      open.push(token);
    } else if (token === ']' || token === '}') {
      if (open.pop() !== CLOSING[token]) throw new SyntaxError(`Unexpected "${token}" at ${at} in JSON`);
      if (open.length === arrayDepth) {
        const last = text.slice(elementStart, at);
        // "[]" has no element; "[1,]" has an empty one, which JSON.parse refuses.
        if (elements.length > 0 || last.trim() !== '') elements.push(JSON.parse(last));
        around += `[${arrays.length}]`;
        arrays.push(elements);
        copiedTo = at + 1;
        arrayDepth = -1;
      }
    } else if (token === ',' && arrayDepth >= 0 && open.length === arrayDepth + 1) {
      elements.push(JSON.parse(text.slice(elementStart, at)));
      elementStart = at + 1;
    }
    if (++walked % step === 0) yield;
  }
  if (open.length > 0) throw new SyntaxError('Unexpected end of JSON input');
  if (arrays.length === 0) return JSON.parse(text);
  around += text.slice(copiedTo);
  return JSON.parse(around, (_key, value: unknown) => (Array.isArray(value) ? arrays[value[0] as number] : value));
}

// parseReplyBody for a long text, in turns of the page. Anything the steps refuse goes to
// parseReplyBody whole, which decides it as it decides every reply.
export async function parseReplyBodyInTurns(text: string): Promise<unknown> {
  try {
    return await runInTurns(parsingJsonInSteps(text));
  } catch {
    return parseReplyBody(text);
  }
}
