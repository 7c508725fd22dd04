import { ApiClient, Unauthorized } from './api-client';
import { signInAccount, signInToken, unwrapPayload } from './api-payload';
import { canSendAsHeaderValue } from './header-value';
import type { AssessmentUploadRecord, ProgressUploadRecord, SignInRequest } from './api-wire';
import type { AssessmentResult, ProgressRecord } from '../store/schema';
import { endSession } from '../session/session-end';
import { getToken } from '../session/session-token';
import { SERVER_BASE_URL } from './server-base-url';

// The five calls the portal makes to the content server, through the page's one ApiClient.

export { SERVER_BASE_URL };
export const REQUEST_TIME_LIMIT_MS = 30_000;

// The server no longer accepts the token: end the session, then restart the whole front end
// at the sign-in page of the application's own origin.
async function endRejectedSession(): Promise<void> {
  try {
    await endSession('rejected');
  } finally {
    window.location.assign('/login');
  }
}

export const apiClient = new ApiClient({
  baseUrl: SERVER_BASE_URL,
  timeLimitMs: REQUEST_TIME_LIMIT_MS,
  readToken: getToken,
  onUnauthorized: endRejectedSession,
});

// The course list as the server sends it, envelope removed. Its shape is not checked
// here: whoever uses it must (a sign-in page served with status 200 arrives as a text).
export async function fetchCourses(client: ApiClient = apiClient): Promise<unknown> {
  return unwrapPayload(await client.request({ method: 'GET', path: '/courses' }));
}

// A course id names one path segment and nothing more: it is escaped, so an id holding
// "/", "?" or "#" cannot reach another path or add a query. The dot segments and the
// empty id would still be read as another path by every URL parser, so they are refused.
export function courseBundlePath(courseId: string): string {
  if (courseId === '' || courseId === '.' || courseId === '..') {
    throw new Error(`the course id ${JSON.stringify(courseId)} cannot be asked for`);
  }
  return `/courses/${encodeURIComponent(courseId)}`;
}

// The course with its lessons, questions and answer choices, envelope removed and
// unchecked, as for fetchCourses.
export async function fetchCourseBundle(courseId: string, client: ApiClient = apiClient): Promise<unknown> {
  const path = courseBundlePath(courseId);
  return unwrapPayload(await client.request({ method: 'GET', path, query: 'populate=deep' }));
}

export interface SignedIn {
  token: string;
  // Whose records this session makes and sees (see signInAccount).
  account: string;
}

// The texts go exactly as typed. A reply that carries no token, or an empty one, cannot
// start a session, so it is a failed sign-in like any other; so is a token that cannot be
// sent back in a header as it was issued: stored, it would make every later request fail
// before reaching the server, with no 401 ever to clear it.
export async function signIn(identifier: string, password: string, client: ApiClient = apiClient): Promise<SignedIn> {
  const body: SignInRequest = { identifier, password };
  // A 401 here is a refused password, not a session that ended: the page stays as it is.
  const reply = await client.request({ method: 'POST', path: '/auth/local', body, unauthorized: Unauthorized.RefusesCredentials });
  const token = signInToken(reply);
  if (!token) throw new Error('the sign-in reply carried no session token');
  if (!canSendAsHeaderValue(token)) throw new Error('the sign-in reply carried a session token that cannot be sent in a header');
  const account = signInAccount(reply, identifier);
  if (!account) throw new Error('the sign-in reply names no account');
  return { token, account };
}

// Every member as stored but the owner.
export function withoutOwner<Row extends { owner: string }>(row: Row): Omit<Row, 'owner'> {
  const { owner: _owner, ...sent } = row;
  return sent;
}

// Success means the server accepted the records; its reply is not read.
export async function uploadProgress(progress: readonly ProgressRecord[], client: ApiClient = apiClient): Promise<void> {
  const sent: ProgressUploadRecord[] = progress.map(withoutOwner);
  await client.request({ method: 'POST', path: '/progress/bulk', body: { progress: sent } });
}

export async function uploadAssessmentResults(results: readonly AssessmentResult[], client: ApiClient = apiClient): Promise<void> {
  const sent: AssessmentUploadRecord[] = results.map(withoutOwner);
  await client.request({ method: 'POST', path: '/assessments/bulk', body: { results: sent } });
}
