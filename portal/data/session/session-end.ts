import { forgetAccount } from './session-account';
import { clearToken } from './session-token';

// Ending a session has one owner. Signing out and the server's rejection of the token both
// come here: the token goes, then everything that keeps one student's data in memory is told
// to forget it (the query results, how the last sync ended, and the sync status's error and
// download figure), so that whoever signs in next starts with nothing of the previous
// student held in memory. Stored data stays as it is.

export type SessionEndCause = 'signed-out' | 'rejected';

export type SessionEndListener = (cause: SessionEndCause) => void;

const listeners = new Set<SessionEndListener>();

// Listeners are called at once, one after the other, when a session ends; the returned
// function stops listening.
export function onSessionEnd(listener: SessionEndListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

// The caller moves on afterwards: signing out goes to the sign-in view inside the page, a
// rejected token restarts the page there.
export async function endSession(cause: SessionEndCause): Promise<void> {
  try {
    // The account first, at once: work under way stops at its next step. Then the token.
    try {
      forgetAccount();
    } finally {
      await clearToken();
    }
  } finally {
    // Even when the token could not be removed, nothing of this student stays in memory.
    for (const listener of [...listeners]) {
      try {
        listener(cause);
      } catch (error) {
        console.error('forgetting the ended session failed:', error);
      }
    }
  }
}
