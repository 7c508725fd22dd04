// Hands the change set of every committed read-write transaction to whoever follows the store.
import type { ChangeSet } from './change-set';

export type ChangeListener = (changes: ChangeSet) => void;

export class ChangeHub {
  readonly #listeners = new Set<ChangeListener>();

  subscribe(listener: ChangeListener): () => void {
    this.#listeners.add(listener);
    return () => {
      this.#listeners.delete(listener);
    };
  }

  publish(changes: ChangeSet): void {
    // A listener that stops following while others are told must not be told afterwards,
    // and one added meanwhile must not hear about a change made before it came.
    for (const listener of [...this.#listeners]) {
      if (!this.#listeners.has(listener)) continue;
      try {
        listener(changes);
      } catch (error) {
        // One broken follower must not keep the others from hearing about the commit.
        reportListenerFailure(error);
      }
    }
  }
}

function reportListenerFailure(error: unknown): void {
  queueMicrotask(() => {
    throw error;
  });
}
