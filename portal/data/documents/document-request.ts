// The document viewer's network request. It follows the media cache's rule on what a
// request may carry: the bearer token and cookies only to the content server's own origin,
// and a redirect from there followed without them, so the token cannot travel elsewhere.
// Unlike a media download it has no time limit: the student is watching it load.
import { SERVER_BASE_URL } from '../server/server-calls';
import { getToken } from '../session/session-token';
import { originOf } from '../media/media-url';

export async function requestDocument(url: string, serverBaseUrl: string = SERVER_BASE_URL): Promise<Response> {
  if (originOf(url) !== originOf(serverBaseUrl)) return fetch(url, { method: 'GET', credentials: 'omit', redirect: 'follow' });
  const token = await getToken();
  const response = await fetch(url, {
    method: 'GET',
    headers: token ? { Authorization: `Bearer ${token}` } : {},
    credentials: 'include',
    redirect: 'manual',
  });
  if (response.type !== 'opaqueredirect') return response;
  return fetch(url, { method: 'GET', credentials: 'omit', redirect: 'follow' });
}
