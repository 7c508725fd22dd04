// A GET of a file that may need the session token (a media file, a lesson's document), and
// the rules on what it may carry:
// - the bearer token and the platform's cookies go only to the content server's own origin;
//   a file on any other host is fetched without them;
// - a redirect is never followed with the token: when the server answers a credentialed
//   request with a redirect, the file is asked for again without credentials and the
//   redirect followed from there, so the token cannot travel to wherever it points.
import type { FetchFunction } from '../server/api-client';
import { originOf } from './media-url';

export interface TokenRequestOptions {
  // Origin of the content server: the only place the token is sent.
  serverOrigin: string;
  readToken: () => Promise<string | null>;
  fetch: FetchFunction;
  signal?: AbortSignal;
  // Headers of the request itself (a byte range), sent on every leg of it.
  headers?: Record<string, string>;
}

// The final reply, unread; what it says is the caller's to judge.
export async function requestWithToken(url: string, options: TokenRequestOptions): Promise<Response> {
  const { signal } = options;
  const own = options.headers ?? {};
  const anonymous: RequestInit = { method: 'GET', ...(options.headers ? { headers: own } : {}), credentials: 'omit', redirect: 'follow', signal };
  if (originOf(url) !== options.serverOrigin) return options.fetch(url, anonymous);
  const token = await options.readToken();
  const response = await options.fetch(url, {
    method: 'GET',
    headers: token ? { ...own, Authorization: `Bearer ${token}` } : own,
    credentials: 'include',
    redirect: 'manual',
    signal,
  });
  if (response.type !== 'opaqueredirect') return response;
  return options.fetch(url, anonymous);
}
