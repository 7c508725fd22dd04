import { request as httpsRequest } from 'node:https';
import type { IncomingHttpHeaders } from 'node:http';
import type { RouteName } from './api-routes';
import type { LoggedRequest } from './request-log';
import type { RouteBehaviour } from './route-controls';
import type { UploadsSnapshot } from './uploads';

// A small client for tests in another process (Playwright workers, scripts): raw requests
// that trust exactly the server's certificate, and typed calls for the /__control routes.

export interface RawReply {
  status: number;
  headers: IncomingHttpHeaders;
  text: string;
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
        incoming.on('end', () => resolve({ status: incoming.statusCode ?? 0, headers: incoming.headers, text: Buffer.concat(chunks).toString('utf8') }));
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

  requests(route?: RouteName): Promise<{ requests: LoggedRequest[]; counts: Partial<Record<RouteName, number>> }> {
    return this.json('GET', route ? `/__control/requests?route=${route}` : '/__control/requests');
  }

  clearRequests(): Promise<unknown> {
    return this.json('DELETE', '/__control/requests');
  }

  uploads(): Promise<UploadsSnapshot> {
    return this.json('GET', '/__control/uploads');
  }

  revokeSessions(): Promise<unknown> {
    return this.json('DELETE', '/__control/sessions');
  }

  reset(): Promise<unknown> {
    return this.json('POST', '/__control/reset');
  }
}
