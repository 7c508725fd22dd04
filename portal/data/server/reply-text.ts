// A reply's body as text, decoded piece by piece, with the page given its turns between
// pieces. Reading it with text() decodes the whole body in one go once it has arrived: a
// bundle of 15 MB held the page for a quarter of a second and more. A body that has already
// arrived whole gives its pieces without a wait, so the turns are given here rather than
// left to the reads. Decoded as the same UTF-8 with the same replacement of bad bytes.
import { nextTurn, TURN_MS } from '../turns/work-in-turns';

export async function replyText(response: Response, now: () => number = () => performance.now()): Promise<string> {
  if (!response.body) return response.text();
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  const parts: string[] = [];
  let turnStart = now();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(decoder.decode(value, { stream: true }));
    if (now() - turnStart < TURN_MS) continue;
    await nextTurn();
    turnStart = now();
  }
  parts.push(decoder.decode());
  // Joining megabytes of pieces takes tens of ms of its own: not on the last read's turn.
  if (parts.length > 2) await nextTurn();
  return parts.join('');
}
