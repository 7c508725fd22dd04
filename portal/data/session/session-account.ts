// The account of the current session: whose records are made, shown and sent. It is kept in
// the page's own storage beside the session (not with the token, whose store stays as it is
// on every platform) and forgotten whenever the session ends. Work that spans several steps
// (a sync, a download) captures the session when it starts and checks before every step that
// it is still that session: a sign-out, or a sign-out and another student's sign-in, stops
// it at its next step instead of letting it send or store under the wrong account.

const ACCOUNT_KEY = 'auth_account';

// Bumped at every sign-in and session end of this page, so a session captured before a
// sign-out is never taken for a later one, even of the same account.
let generation = 0;

export interface SessionAccount {
  readonly account: string;
  readonly generation: number;
}

export class SessionEndedError extends Error {
  constructor() {
    super('The session ended before the work was done');
    this.name = 'SessionEndedError';
  }
}

// null when no account is known: nobody is signed in, or a session from before accounts
// were kept, which must end.
export function currentAccount(): string | null {
  try {
    const account = window.localStorage.getItem(ACCOUNT_KEY);
    return account ? account : null;
  } catch {
    return null;
  }
}

export function rememberAccount(account: string): void {
  if (!account) throw new Error('an account is never the empty text');
  generation += 1;
  window.localStorage.setItem(ACCOUNT_KEY, account);
}

export function forgetAccount(): void {
  generation += 1;
  window.localStorage.removeItem(ACCOUNT_KEY);
}

export function captureSession(): SessionAccount | null {
  const account = currentAccount();
  return account ? Object.freeze({ account, generation }) : null;
}

export function isCurrentSession(session: SessionAccount): boolean {
  return session.generation === generation && currentAccount() === session.account;
}

// Throws SessionEndedError unless the captured session is still the current one.
export function requireSession(session: SessionAccount): void {
  if (!isCurrentSession(session)) throw new SessionEndedError();
}
