import { ROUTE_NAMES, type RouteName } from './api-routes';

// How a test bends one route: a forced status, a delay, a body that is not the normal
// JSON, or a connection dropped without a reply. A behaviour holds until it is cleared,
// or for the next `times` requests only.

export const REPLY_KINDS = ['html', 'text', 'malformed-json', 'empty', 'drop'] as const;
export type ReplyKind = (typeof REPLY_KINDS)[number];

export interface RouteBehaviour {
  /** Status of the reply; with no body given, a JSON error body (or, for 2xx, the normal body). */
  status?: number;
  /** Wait this long before anything is sent (or before the connection is dropped). */
  delayMs?: number;
  /** Send the status and headers at once, then wait this long before the body. */
  bodyDelayMs?: number;
  reply?: ReplyKind;
  /** Answer with exactly this JSON value. */
  json?: unknown;
  /** Apply to this many requests, then lapse. Absent: until cleared. */
  times?: number;
}

export class ControlError extends Error {}

const MAX_DELAY_MS = 10 * 60 * 1000;
const KNOWN_KEYS = new Set(['status', 'delayMs', 'bodyDelayMs', 'reply', 'json', 'times']);

function checkDelay(name: string, value: unknown): number | undefined {
  if (value === undefined) return undefined;
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 || value > MAX_DELAY_MS) {
    throw new ControlError(`${name} must be a whole number of milliseconds from 0 to ${MAX_DELAY_MS}`);
  }
  return value;
}

/** Checks a behaviour sent by a test; unknown members are refused so that typos do not pass silently. */
export function parseBehaviour(input: unknown): RouteBehaviour {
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
  return behaviour;
}

export class RouteControls {
  private readonly behaviours = new Map<RouteName, RouteBehaviour>();

  set(route: RouteName, behaviour: RouteBehaviour): void {
    this.behaviours.set(route, { ...behaviour });
  }

  clear(route: RouteName): void {
    this.behaviours.delete(route);
  }

  reset(): void {
    this.behaviours.clear();
  }

  /** The behaviour for one arriving request; a counted behaviour uses up one of its times. */
  take(route: RouteName): RouteBehaviour | undefined {
    const behaviour = this.behaviours.get(route);
    if (!behaviour) return undefined;
    if (behaviour.times !== undefined) {
      if (behaviour.times <= 1) this.behaviours.delete(route);
      else this.behaviours.set(route, { ...behaviour, times: behaviour.times - 1 });
    }
    return behaviour;
  }

  snapshot(): Partial<Record<RouteName, RouteBehaviour>> {
    const result: Partial<Record<RouteName, RouteBehaviour>> = {};
    for (const route of ROUTE_NAMES) {
      const behaviour = this.behaviours.get(route);
      if (behaviour) result[route] = { ...behaviour };
    }
    return result;
  }
}
