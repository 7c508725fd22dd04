import { randomBytes } from 'node:crypto';

// Session tokens are random and opaque, one fresh token per sign-in, held in memory:
// a restarted server forgets them, and the portal then signs in again.

export class Sessions {
  private readonly accountByToken = new Map<string, number>();

  issue(accountId: number): string {
    const token = randomBytes(32).toString('base64url');
    this.accountByToken.set(token, accountId);
    return token;
  }

  /** The account of a request's "Authorization: Bearer <token>" header, if the token is live. */
  accountFor(authorization: string | undefined): number | undefined {
    const match = /^Bearer ([A-Za-z0-9_-]+)$/.exec(authorization ?? '');
    return match ? this.accountByToken.get(match[1]!) : undefined;
  }

  revokeAll(): void {
    this.accountByToken.clear();
  }

  get size(): number {
    return this.accountByToken.size;
  }
}
