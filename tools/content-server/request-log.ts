import type { RouteName } from './api-routes';

// What arrived, in order, so tests can check headers and bodies and count requests per
// route (a cached list must not ask the server again). Preflights are logged but not
// counted, since browsers cache them at will.

export type RequestOutcome = number | 'dropped' | 'client-gone' | 'pending';

export interface LoggedRequest {
  seq: number;
  at: number;
  method: string;
  /** Path and query as received. */
  url: string;
  route: RouteName | null;
  preflight: boolean;
  origin: string | null;
  authorization: string | null;
  contentType: string | null;
  /** Parsed JSON, the raw text when it was not JSON, or null without a body. Passwords are masked. */
  body: unknown;
  outcome: RequestOutcome;
}

const MAX_ENTRIES = 5_000;

export class RequestLog {
  private entries: LoggedRequest[] = [];
  private counts = new Map<RouteName, number>();
  private nextSeq = 1;

  record(entry: Omit<LoggedRequest, 'seq' | 'at' | 'outcome'>): LoggedRequest {
    const logged: LoggedRequest = { seq: this.nextSeq++, at: Date.now(), outcome: 'pending', ...entry };
    this.entries.push(logged);
    if (this.entries.length > MAX_ENTRIES) this.entries.splice(0, this.entries.length - MAX_ENTRIES);
    if (entry.route && !entry.preflight) this.counts.set(entry.route, (this.counts.get(entry.route) ?? 0) + 1);
    return logged;
  }

  list(route?: RouteName): LoggedRequest[] {
    const selected = route ? this.entries.filter((entry) => entry.route === route) : this.entries;
    return selected.map((entry) => ({ ...entry }));
  }

  countsByRoute(): Partial<Record<RouteName, number>> {
    return Object.fromEntries(this.counts) as Partial<Record<RouteName, number>>;
  }

  clear(): void {
    this.entries = [];
    this.counts.clear();
  }
}

/** A sign-in body with its password replaced by as many "*" as it had characters. */
export function maskPassword(body: unknown): unknown {
  if (typeof body !== 'object' || body === null || !('password' in body)) return body;
  const { password } = body as { password: unknown };
  const masked = typeof password === 'string' ? '*'.repeat([...password].length) : `<${password === null ? 'null' : typeof password}>`;
  return { ...body, password: masked };
}
