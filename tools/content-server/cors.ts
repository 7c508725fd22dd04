// Which page origins may call the server from a browser, and the headers that say so.
// The desktop app's pages come from its private origin; browser tests serve the same
// portal from quillorn.localhost on whatever port the run picked.

export const APP_ORIGIN = 'quillorn://app.localhost';
const TEST_ORIGIN = /^http:\/\/quillorn\.localhost(:\d{1,5})?$/;

export const ALLOWED_METHODS = 'GET, POST';
// range: a page may fetch part of a media file.
export const ALLOWED_HEADERS = 'authorization, content-type, accept, range';
const PREFLIGHT_MAX_AGE_SECONDS = '600';

export function isAllowedOrigin(origin: string, extraOrigins: readonly string[] = []): boolean {
  return origin === APP_ORIGIN || TEST_ORIGIN.test(origin) || extraOrigins.includes(origin);
}

/**
 * Headers for an ordinary reply. Error replies carry them too: without them a browser
 * hides the status and the page sees a network failure instead of, say, a 401.
 * Credentials are allowed because media downloads are sent with them; the server sets
 * no cookies of its own.
 */
export function corsHeaders(origin: string | undefined, extraOrigins: readonly string[] = []): Record<string, string> {
  if (!origin || !isAllowedOrigin(origin, extraOrigins)) return { Vary: 'Origin' };
  return { 'Access-Control-Allow-Origin': origin, 'Access-Control-Allow-Credentials': 'true', Vary: 'Origin' };
}

export function preflightHeaders(origin: string, extraOrigins: readonly string[] = []): Record<string, string> | undefined {
  if (!isAllowedOrigin(origin, extraOrigins)) return undefined;
  return {
    ...corsHeaders(origin, extraOrigins),
    'Access-Control-Allow-Methods': ALLOWED_METHODS,
    'Access-Control-Allow-Headers': ALLOWED_HEADERS,
    'Access-Control-Max-Age': PREFLIGHT_MAX_AGE_SECONDS,
  };
}
