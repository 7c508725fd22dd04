import { ApiError } from './api-error';
import { parseReplyBody } from './api-payload';
import { joinApiUrl } from './api-url';
import { parseReplyBodyInTurns } from './json-in-steps';
import { replyText } from './reply-text';
import { nextTurn } from '../turns/work-in-turns';
import { canSendAsHeaderValue } from './header-value';

// The HTTP client bound to the content server. It holds no state between requests: the
// token is read afresh for every request, and nothing is retried, queued or merged.

// From this length a reply is parsed in turns of the page: one parse of a big course's
// bundle would hold the page for a few hundred milliseconds.
export const LARGE_REPLY_CHARS = 1_000_000;

export const ACCEPT_HEADER = 'application/json, text/plain, */*';

export type FetchFunction = (url: string, init: RequestInit) => Promise<Response>;

export interface ApiClientOptions {
  baseUrl: string;
  // Counted from sending until the whole reply has arrived.
  timeLimitMs: number;
  readToken: () => Promise<string | null>;
  // Runs for a 401 reply before the call fails with it.
  onUnauthorized: () => Promise<void>;
  // The page's own fetch unless a test passes another.
  fetch?: FetchFunction;
}

export interface ApiRequest {
  method: 'GET' | 'POST';
  path: string;
  query?: string;
  // Sent as JSON text; a request without a body sends none.
  body?: unknown;
  // What a 401 reply means; a rejected session unless said otherwise.
  unauthorized?: Unauthorized;
}

// A 401 to a request made with a session means the server no longer accepts its token. The
// sign-in request has no session yet: its 401 only says the email or password was wrong.
export enum Unauthorized {
  EndsSession = 'ends-session',
  RefusesCredentials = 'refuses-credentials',
}

export class ApiClient {
  private readonly fetch: FetchFunction;

  constructor(private readonly options: ApiClientOptions) {
    // Looked up at each call, so whatever stands in for fetch at that moment is used.
    this.fetch = options.fetch ?? ((url, init) => globalThis.fetch(url, init));
  }

  // Resolves with the parsed reply body of a 2xx reply; fails with an ApiError.
  async request(request: ApiRequest): Promise<unknown> {
    try {
      return await this.send(request);
    } catch (error) {
      const endsSession = (request.unauthorized ?? Unauthorized.EndsSession) === Unauthorized.EndsSession;
      if (endsSession && error instanceof ApiError && error.status === 401) await this.rejectSession();
      throw error;
    }
  }

  private async rejectSession(): Promise<void> {
    try {
      await this.options.onUnauthorized();
    } catch (hookError) {
      // The caller must still see the 401 itself, not the hook's trouble.
      console.error('ending the rejected session failed:', hookError);
    }
  }

  private async send({ method, path, query, body }: ApiRequest): Promise<unknown> {
    const url = joinApiUrl(this.options.baseUrl, path, query);
    const headers: Record<string, string> = { Accept: ACCEPT_HEADER };
    let payload: string | undefined;
    if (body !== undefined) {
      payload = JSON.stringify(body);
      headers['Content-Type'] = 'application/json';
    }
    const token = await this.options.readToken();
    // A stored token that no header can carry (kept from before such tokens were refused at
    // sign-in) is left out rather than failing the request here: the server's 401 then
    // ends the session, instead of every request failing with no way out.
    if (token && canSendAsHeaderValue(token)) headers.Authorization = `Bearer ${token}`;

    const limitMs = this.options.timeLimitMs;
    const abort = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      abort.abort();
    }, limitMs);
    try {
      const response = await this.fetch(url, {
        method,
        headers,
        ...(payload === undefined ? {} : { body: payload }),
        credentials: 'omit',
        signal: abort.signal,
      });
      if (response.status < 200 || response.status > 299) {
        // The body of a refusal is never read; dropping it frees the connection.
        abort.abort();
        throw ApiError.status(response.status);
      }
      const text = await replyText(response);
      if (text.length < LARGE_REPLY_CHARS) return parseReplyBody(text);
      // The read may have used up its turn of the page; the parse keeps a turn of its own.
      await nextTurn();
      return await parseReplyBodyInTurns(text);
    } catch (error) {
      if (error instanceof ApiError) throw error;
      // fetch and the body read fail with platform errors whose texts differ between
      // engines; the caller gets one of the two fixed messages instead.
      throw timedOut ? ApiError.timeout(limitMs) : ApiError.network();
    } finally {
      clearTimeout(timer);
    }
  }
}
