// How replies of the content server are read. Pure: no fetch, no storage.

// A body that is not JSON is no failure: the caller gets the text itself. An empty body
// stays an empty text.
export function parseReplyBody(text: string): unknown {
  if (text === '') return '';
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

// A JSON object, not an array and not null.
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// The server may wrap its payload in a "data" envelope; a null "data" means there is no
// envelope to take off, and the whole body is the payload.
export function unwrapPayload(body: unknown): unknown {
  if (isRecord(body) && body.data !== undefined && body.data !== null) return body.data;
  return body;
}

// The session token of a sign-in reply: "jwt" whenever it is present and not null (an
// empty text included), otherwise "token". Anything but a text counts as no token.
export function signInToken(reply: unknown): string | null {
  if (!isRecord(reply)) return null;
  const chosen = reply.jwt !== undefined && reply.jwt !== null ? reply.jwt : reply.token;
  return typeof chosen === 'string' ? chosen : null;
}

// The account a sign-in opened, as text: the id of the reply's user when it names one (a
// number becomes its decimal text), otherwise the email as the server matches it, letter case
// ignored and surrounding spaces dropped. null when neither gives a non-empty text.
export function signInAccount(reply: unknown, identifier: string): string | null {
  const user = isRecord(reply) && isRecord(reply.user) ? reply.user : null;
  const id = user?.id;
  if (typeof id === 'string' && id !== '') return id;
  if (typeof id === 'number' && Number.isFinite(id)) return String(id);
  const email = identifier.trim().toLowerCase();
  return email === '' ? null : email;
}
