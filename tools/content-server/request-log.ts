import type { RouteName } from './api-routes';

// What arrived, in order, so tests can check headers and bodies and count requests per
// route (a cached list must not ask the server again) and per media path (a held file must
// not be fetched again). Preflights are logged but not counted, since browsers cache them
// at will.
//
// The log is bounded by its total size, not only by its number of entries: a body is kept
// up to BODY_LIMIT characters of its JSON text (cut bodies are marked), and the oldest
// entries go once the whole log passes TOTAL_LIMIT. Counts are kept for every request.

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
  /** Parsed JSON, the raw text when it was not JSON, or null without a body. Passwords are masked. A body too large to keep whole is a TruncatedBody. */
  body: unknown;
  outcome: RequestOutcome;
}

export interface TruncatedBody {
  truncated: true;
  /** Length of the whole body's JSON text (or raw text) in characters. */
  length: number;
  /** Its first BODY_LIMIT characters. */
  start: string;
}

export interface RequestLogLimits {
  /** Characters of one body's text kept. */
  bodyLimit: number;
  /** Approximate characters of the whole log kept. */
  totalLimit: number;
}

export const DEFAULT_LOG_LIMITS: RequestLogLimits = { bodyLimit: 64 * 1024, totalLimit: 8 * 1024 * 1024 };
const ENTRY_OVERHEAD = 256;

function keptBody(body: unknown, bodyLimit: number): { body: unknown; size: number } {
  if (body === null || body === undefined) return { body: null, size: 0 };
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  if (text.length <= bodyLimit) return { body, size: text.length };
  const truncated: TruncatedBody = { truncated: true, length: text.length, start: text.slice(0, bodyLimit) };
  return { body: truncated, size: bodyLimit };
}

export class RequestLog {
  private entries: LoggedRequest[] = [];
  private sizes: number[] = [];
  private totalSize = 0;
  private counts = new Map<RouteName, number>();
  private mediaCounts = new Map<string, number>();
  private nextSeq = 1;

  constructor(private readonly limits: RequestLogLimits = DEFAULT_LOG_LIMITS) {}

  record(entry: Omit<LoggedRequest, 'seq' | 'at' | 'outcome'>): LoggedRequest {
    const { body, size: bodySize } = keptBody(entry.body, this.limits.bodyLimit);
    const logged: LoggedRequest = { seq: this.nextSeq++, at: Date.now(), outcome: 'pending', ...entry, body };
    const size = ENTRY_OVERHEAD + entry.url.length + (entry.authorization?.length ?? 0) + bodySize;
    this.entries.push(logged);
    this.sizes.push(size);
    this.totalSize += size;
    let drop = 0;
    while (this.totalSize > this.limits.totalLimit && drop < this.entries.length - 1) this.totalSize -= this.sizes[drop++]!;
    if (drop > 0) {
      this.entries.splice(0, drop);
      this.sizes.splice(0, drop);
    }
    if (entry.route && !entry.preflight) this.counts.set(entry.route, (this.counts.get(entry.route) ?? 0) + 1);
    if (entry.route === 'media' && !entry.preflight) {
      const path = entry.url.split('?')[0]!;
      this.mediaCounts.set(path, (this.mediaCounts.get(path) ?? 0) + 1);
    }
    return logged;
  }

  /** Requests per media path as received (without the query), e.g. {"/uploads/a.pdf": 2}. */
  countsByMediaPath(): Record<string, number> {
    return Object.fromEntries([...this.mediaCounts].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
  }

  /** Approximate characters the log holds now. */
  get size(): number {
    return this.totalSize;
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
    this.sizes = [];
    this.totalSize = 0;
    this.counts.clear();
    this.mediaCounts.clear();
  }
}

/** A sign-in body with its password replaced by as many "*" as it had characters. */
export function maskPassword(body: unknown): unknown {
  if (typeof body !== 'object' || body === null || !('password' in body)) return body;
  const { password } = body as { password: unknown };
  const masked = typeof password === 'string' ? '*'.repeat([...password].length) : `<${password === null ? 'null' : typeof password}>`;
  return { ...body, password: masked };
}
