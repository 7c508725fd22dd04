import { ROUTE_NAMES, type RouteName } from './api-routes';

// How a test bends one route (or one media path): a forced status, a delay, a body that is
// not the normal one, a connection dropped without a reply, or a request held until the test
// releases it. A behaviour holds until it is cleared, or for the next `times` requests only.

export const REPLY_KINDS = ['html', 'text', 'malformed-json', 'empty', 'drop', 'stall'] as const;
export type ReplyKind = (typeof REPLY_KINDS)[number];

export interface RouteBehaviour {
  /** Status of the reply; with no body given, a JSON error body (or, for 2xx, the normal body). */
  status?: number;
  /** Wait this long before anything is sent (or before the connection is dropped). */
  delayMs?: number;
  /** Send the status and headers at once, then wait this long before the body. */
  bodyDelayMs?: number;
  /** "stall": nothing is sent until the test releases held requests; then the normal answer. */
  reply?: ReplyKind;
  /** Answer with exactly this JSON value. */
  json?: unknown;
  /** Apply to this many requests, then lapse. Absent: until cleared. */
  times?: number;
  /** Uploads only: the records are stored, then the connection is dropped without a reply. */
  dropAfterStore?: true;
  /** Media only: this Content-Type instead of the file's own; null sends none. */
  contentType?: string | null;
  /** Media only: a 302 to this absolute URL. */
  redirect?: string;
  /** Media only: status, headers and this many bytes of the file, then the connection is dropped. */
  dropAfterBytes?: number;
  /** Media only: status, headers and this many bytes, then held until released, then the rest. */
  stallAfterBytes?: number;
}

/** What a behaviour is for: an API route, an upload route, or a file under /uploads/. */
export type BehaviourTarget = 'api' | 'upload' | 'media';

const MEDIA_ONLY = ['contentType', 'redirect', 'dropAfterBytes', 'stallAfterBytes'] as const;

export class ControlError extends Error {}

const MAX_DELAY_MS = 10 * 60 * 1000;
const KNOWN_KEYS = new Set(['status', 'delayMs', 'bodyDelayMs', 'reply', 'json', 'times', 'dropAfterStore', ...MEDIA_ONLY]);
const MAX_BYTES = 1 << 30;

function checkDelay(name: string, value: unknown): number | undefined {
  if (value === undefined) return undefined;
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 || value > MAX_DELAY_MS) {
    throw new ControlError(`${name} must be a whole number of milliseconds from 0 to ${MAX_DELAY_MS}`);
  }
  return value;
}

function checkByteCount(name: string, value: unknown): number | undefined {
  if (value === undefined) return undefined;
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 || value > MAX_BYTES) throw new ControlError(`${name} must be a whole number of bytes`);
  return value;
}

/** Checks a behaviour sent by a test; unknown members are refused so that typos do not pass silently. */
export function parseBehaviour(input: unknown, target: BehaviourTarget = 'api'): RouteBehaviour {
  if (typeof input !== 'object' || input === null || Array.isArray(input)) throw new ControlError('a route behaviour must be a JSON object');
  const source = input as Record<string, unknown>;
  for (const key of Object.keys(source)) if (!KNOWN_KEYS.has(key)) throw new ControlError(`unknown member "${key}"`);

  const behaviour: RouteBehaviour = {};
  if (source.status !== undefined) {
    const status = source.status;
    if (typeof status !== 'number' || !Number.isInteger(status) || !((status >= 200 && status <= 299) || (status >= 400 && status <= 599))) {
      throw new ControlError('status must be a whole number from 200 to 299 or 400 to 599');
    }
    behaviour.status = status;
  }
  const delayMs = checkDelay('delayMs', source.delayMs);
  if (delayMs !== undefined) behaviour.delayMs = delayMs;
  const bodyDelayMs = checkDelay('bodyDelayMs', source.bodyDelayMs);
  if (bodyDelayMs !== undefined) behaviour.bodyDelayMs = bodyDelayMs;
  if (source.reply !== undefined) {
    if (typeof source.reply !== 'string' || !(REPLY_KINDS as readonly string[]).includes(source.reply)) {
      throw new ControlError(`reply must be one of ${REPLY_KINDS.join(', ')}`);
    }
    behaviour.reply = source.reply as ReplyKind;
  }
  if ('json' in source) {
    if (behaviour.reply !== undefined) throw new ControlError('give either reply or json, not both');
    behaviour.json = source.json;
  }
  if (behaviour.reply === 'drop' && (behaviour.status !== undefined || behaviour.bodyDelayMs !== undefined)) {
    throw new ControlError('a dropped connection has no status and no body');
  }
  if (source.times !== undefined) {
    if (typeof source.times !== 'number' || !Number.isInteger(source.times) || source.times < 1) {
      throw new ControlError('times must be a whole number of at least 1');
    }
    behaviour.times = source.times;
  }
  if (source.dropAfterStore !== undefined) {
    if (source.dropAfterStore !== true) throw new ControlError('dropAfterStore must be true when given');
    if (target !== 'upload') throw new ControlError('dropAfterStore applies only to the progress and assessments routes');
    if (behaviour.reply !== undefined || 'json' in behaviour || behaviour.status !== undefined) throw new ControlError('dropAfterStore sends no reply: give no status, reply or json with it');
    behaviour.dropAfterStore = true;
  }
  for (const key of MEDIA_ONLY) {
    if (source[key] !== undefined && target !== 'media') throw new ControlError(`${key} applies only to media paths (/__control/media)`);
  }
  if (source.contentType !== undefined) {
    if (source.contentType !== null && typeof source.contentType !== 'string') throw new ControlError('contentType must be a text or null');
    behaviour.contentType = source.contentType;
  }
  if (source.redirect !== undefined) {
    if (typeof source.redirect !== 'string' || !/^https?:\/\//.test(source.redirect)) throw new ControlError('redirect must be an absolute http(s) URL');
    behaviour.redirect = source.redirect;
  }
  const dropAfterBytes = checkByteCount('dropAfterBytes', source.dropAfterBytes);
  if (dropAfterBytes !== undefined) behaviour.dropAfterBytes = dropAfterBytes;
  const stallAfterBytes = checkByteCount('stallAfterBytes', source.stallAfterBytes);
  if (stallAfterBytes !== undefined) behaviour.stallAfterBytes = stallAfterBytes;
  const bodyShapers = [behaviour.reply, behaviour.redirect, behaviour.dropAfterBytes, behaviour.stallAfterBytes].filter((value) => value !== undefined && value !== 'stall');
  if (bodyShapers.length > 1) throw new ControlError('give only one of reply, redirect, dropAfterBytes and stallAfterBytes');
  return behaviour;
}

/** Behaviours by key: route names for the API, paths for media files. */
export class BehaviourTable<Key extends string> {
  private readonly behaviours = new Map<Key, RouteBehaviour>();

  set(key: Key, behaviour: RouteBehaviour): void {
    this.behaviours.set(key, { ...behaviour });
  }

  clear(key: Key): void {
    this.behaviours.delete(key);
  }

  reset(): void {
    this.behaviours.clear();
  }

  /** The behaviour for one arriving request; a counted behaviour uses up one of its times. */
  take(key: Key): RouteBehaviour | undefined {
    const behaviour = this.behaviours.get(key);
    if (!behaviour) return undefined;
    if (behaviour.times !== undefined) {
      if (behaviour.times <= 1) this.behaviours.delete(key);
      else this.behaviours.set(key, { ...behaviour, times: behaviour.times - 1 });
    }
    return behaviour;
  }

  snapshot(order?: readonly Key[]): Partial<Record<Key, RouteBehaviour>> {
    const result: Partial<Record<Key, RouteBehaviour>> = {};
    for (const key of order ?? [...this.behaviours.keys()].sort()) {
      const behaviour = this.behaviours.get(key);
      if (behaviour) result[key] = { ...behaviour };
    }
    return result;
  }
}

export class RouteControls extends BehaviourTable<RouteName> {
  override snapshot(): Partial<Record<RouteName, RouteBehaviour>> {
    return super.snapshot(ROUTE_NAMES);
  }
}
