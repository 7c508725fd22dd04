import { createHash, randomBytes } from 'node:crypto';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';

// Session tokens are random and opaque, one fresh token per sign-in. They are kept in a file
// in the data folder, so a restarted server (the demo run a second time) keeps its students
// signed in. The file holds only a SHA-256 digest of each token, never the token itself.
// Revoking writes the empty set, so it holds across a restart too.

const MAX_SESSIONS = 10_000;

interface StoredSession {
  digest: string;
  accountId: number;
  issuedAt: number;
}

function digestOf(token: string): string {
  return createHash('sha256').update(token).digest('base64url');
}

export class Sessions {
  private readonly accountByDigest = new Map<string, StoredSession>();

  /** @param file where sessions are kept; without one they live only in memory. */
  constructor(private readonly file?: string) {
    if (file) this.load(file);
  }

  private load(file: string): void {
    let stored: unknown;
    try {
      stored = JSON.parse(readFileSync(file, 'utf8'));
    } catch (error) {
      // No file yet is a fresh start; an unreadable one signs everyone out.
      if ((error as NodeJS.ErrnoException).code !== 'ENOENT') this.save();
      return;
    }
    const sessions = (stored as { sessions?: unknown })?.sessions;
    if (!Array.isArray(sessions)) return;
    for (const session of sessions as StoredSession[]) {
      if (typeof session?.digest === 'string' && Number.isInteger(session.accountId)) this.accountByDigest.set(session.digest, session);
    }
  }

  private save(): void {
    if (!this.file) return;
    const temporary = `${this.file}.${process.pid}.tmp`;
    writeFileSync(temporary, JSON.stringify({ sessions: [...this.accountByDigest.values()] }), { mode: 0o600 });
    renameSync(temporary, this.file);
  }

  issue(accountId: number): string {
    const token = randomBytes(32).toString('base64url');
    const digest = digestOf(token);
    this.accountByDigest.set(digest, { digest, accountId, issuedAt: Date.now() });
    // Oldest first in a Map: the oldest sessions end when there are too many.
    for (const key of this.accountByDigest.keys()) {
      if (this.accountByDigest.size <= MAX_SESSIONS) break;
      this.accountByDigest.delete(key);
    }
    this.save();
    return token;
  }

  /** The account of a request's "Authorization: Bearer <token>" header, if the token is live. */
  accountFor(authorization: string | undefined): number | undefined {
    const match = /^Bearer ([A-Za-z0-9_-]+)$/.exec(authorization ?? '');
    return match ? this.accountByDigest.get(digestOf(match[1]!))?.accountId : undefined;
  }

  revokeAll(): void {
    this.accountByDigest.clear();
    this.save();
  }

  get size(): number {
    return this.accountByDigest.size;
  }
}
