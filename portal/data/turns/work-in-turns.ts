// Long work on the page's one thread, done in steps with the page given a turn whenever the
// steps so far have held it for TURN_MS: input and drawing wait at most about that long.
export const TURN_MS = 40;

// Resolves in a later task, after what is waiting (input, a frame) has had its turn. A
// message, unlike a timer, is not held back to 4 ms when turns follow one another.
export function nextTurn(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// Runs the steps to their end and gives their result; the generator yields between steps.
export async function runInTurns<T>(steps: Generator<void, T>, now: () => number = () => performance.now()): Promise<T> {
  let turnStart = now();
  for (let step = steps.next(); ; step = steps.next()) {
    if (step.done) return step.value;
    if (now() - turnStart < TURN_MS) continue;
    await nextTurn();
    turnStart = now();
  }
}

// The items mapped in steps of `step` items, the page given its turns between them.
export function* mappingInSteps<In, Out>(items: readonly In[], map: (item: In) => Out, step = 1_000): Generator<void, Out[]> {
  const mapped: Out[] = new Array(items.length);
  for (let index = 0; index < items.length; index++) {
    mapped[index] = map(items[index] as In);
    if (index % step === step - 1) yield;
  }
  return mapped;
}
