import { request as httpsRequest } from 'node:https';
import type { IncomingHttpHeaders } from 'node:http';
import type { RouteName } from './api-routes';
import type { LoggedRequest } from './request-log';
import type { HeldRequest } from './stalls';
import type { RouteBehaviour } from './route-controls';
import type { UploadsSnapshot, UploadsSummary } from './uploads';

// A small client for tests in another process (Playwright workers, scripts): raw requests
// that trust exactly the server's certificate, and typed calls for the /__control routes.

export interface RawReply {
  status: number;
  headers: IncomingHttpHeaders;
  text: string;
  /** The body as received, for binary files. */
  bytes: Buffer;
}

export interface RawRequestOptions {
  headers?: Record<string, string>;
  /** Sent as is when a string, as JSON text otherwise. */
  body?: unknown;
  /** Give up (rejecting with a "timed out" error) when the whole reply has not arrived by then. */
  timeoutMs?: number;
}

export class ContentServerClient {
  /**
   * @param origin e.g. "https://127.0.0.1:8443" or the server's own `origin`
   * @param certPem the server's certificate, trusted as the only authority
   */
  constructor(
    readonly origin: string,
    private readonly certPem: string,
  ) {}

  request(method: string, path: string, options: RawRequestOptions = {}): Promise<RawReply> {
    const body = options.body === undefined ? undefined : typeof options.body === 'string' ? options.body : JSON.stringify(options.body);
    const headers: Record<string, string> = { ...options.headers };
    if (body !== undefined && !Object.keys(headers).some((name) => name.toLowerCase() === 'content-type')) headers['Content-Type'] = 'application/json';
    return new Promise((resolve, reject) => {
      const outgoing = httpsRequest(new URL(path, this.origin), { method, headers, ca: this.certPem, agent: false }, (incoming) => {
        const chunks: Buffer[] = [];
        incoming.on('data', (chunk: Buffer) => chunks.push(chunk));
        incoming.on('end', () => {
          const bytes = Buffer.concat(chunks);
          resolve({ status: incoming.statusCode ?? 0, headers: incoming.headers, text: bytes.toString('utf8'), bytes });
        });
        incoming.on('error', reject);
      });
      if (options.timeoutMs !== undefined) {
        const timer = setTimeout(() => outgoing.destroy(new Error(`timed out after ${options.timeoutMs} ms`)), options.timeoutMs);
        outgoing.on('close', () => clearTimeout(timer));
      }
      outgoing.on('error', reject);
      outgoing.end(body);
    });
  }

  async json<T>(method: string, path: string, body?: unknown): Promise<T> {
    const reply = await this.request(method, path, body === undefined ? {} : { body });
    if (reply.status !== 200) throw new Error(`${method} ${path} answered ${reply.status}: ${reply.text}`);
    return JSON.parse(reply.text) as T;
  }

  /** Signs in and returns the session token. */
  async signIn(identifier: string, password: string): Promise<string> {
    return (await this.json<{ jwt: string }>('POST', '/documents/api/auth/local', { identifier, password })).jwt;
  }

  setRoute(route: RouteName, behaviour: RouteBehaviour): Promise<unknown> {
    return this.json('PUT', `/__control/routes/${route}`, behaviour);
  }

  clearRoute(route: RouteName): Promise<unknown> {
    return this.json('DELETE', `/__control/routes/${route}`);
  }

  setCourseList(courseIds: string[]): Promise<unknown> {
    return this.json('PUT', '/__control/course-list', { courseIds });
  }

  clearCourseList(): Promise<unknown> {
    return this.json('DELETE', '/__control/course-list');
  }

  requests(route?: RouteName): Promise<{ requests: LoggedRequest[]; counts: Partial<Record<RouteName, number>>; mediaCounts: Record<string, number> }> {
    return this.json('GET', route ? `/__control/requests?route=${route}` : '/__control/requests');
  }

  clearRequests(): Promise<unknown> {
    return this.json('DELETE', '/__control/requests');
  }

  uploads(): Promise<UploadsSnapshot> {
    return this.json('GET', '/__control/uploads');
  }

  /** Bends one file, by its path as the page requests it ("/uploads/…"). */
  setMedia(path: string, behaviour: RouteBehaviour): Promise<unknown> {
    return this.json('PUT', `/__control/media?path=${encodeURIComponent(path)}`, behaviour);
  }

  /** Clears one file's behaviour, or every file's without a path. */
  clearMedia(path?: string): Promise<unknown> {
    return this.json('DELETE', path === undefined ? '/__control/media' : `/__control/media?path=${encodeURIComponent(path)}`);
  }

  mediaFiles(): Promise<{ files: Array<{ path: string; contentType: string }>; behaviours: Record<string, RouteBehaviour> }> {
    return this.json('GET', '/__control/media');
  }

  async heldRequests(): Promise<HeldRequest[]> {
    return (await this.json<{ held: HeldRequest[] }>('GET', '/__control/stalls')).held;
  }

  /** Lets held requests go on to their normal answer; returns how many were released. */
  async releaseStalls(target?: string): Promise<number> {
    const path = target === undefined ? '/__control/stalls/release' : `/__control/stalls/release?target=${encodeURIComponent(target)}`;
    return (await this.json<{ released: number }>('POST', path)).released;
  }

  /** Polls until at least `count` requests are held (by `target` when given). */
  async waitForHeld(count = 1, options: { target?: string; timeoutMs?: number } = {}): Promise<HeldRequest[]> {
    const deadline = Date.now() + (options.timeoutMs ?? 10_000);
    for (;;) {
      const held = (await this.heldRequests()).filter((request) => options.target === undefined || request.target === options.target);
      if (held.length >= count) return held;
      if (Date.now() > deadline) throw new Error(`waited in vain for ${count} held request(s); ${held.length} held`);
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
  }

  /** Batches and records per kind, and records that arrived more than once. */
  uploadSummary(): Promise<UploadsSummary> {
    return this.json('GET', '/__control/uploads/summary');
  }

  revokeSessions(): Promise<unknown> {
    return this.json('DELETE', '/__control/sessions');
  }

  reset(): Promise<unknown> {
    return this.json('POST', '/__control/reset');
  }
}
