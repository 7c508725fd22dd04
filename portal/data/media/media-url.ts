// Where a media file lives. Lessons and questions name their files either by an absolute
// http(s) URL or by a path on the content server's origin; the two tiers of the media
// cache key every file by the absolute URL made here. Pure: no storage, no network.

const ABSOLUTE_HTTP = /^https?:\/\//i;

// The server base URL without its API path: a trailing "/api" (or "/api/") goes, then a
// trailing "/documents" (or "/documents/"). Nothing else is removed.
export function mediaServerOrigin(baseUrl: string): string {
  const withoutApi = baseUrl.replace(/\/api\/?$/, '');
  return withoutApi.replace(/\/documents\/?$/, '');
}

// The absolute URL of a media file: absolute http(s) URLs and the empty or absent value
// unchanged, anything else placed under the server's origin. No escaping, no merging of
// repeated slashes: the key must be exactly what every caller computes for the same text.
export function resolveMediaUrlAgainst(baseUrl: string, u: string): string;
export function resolveMediaUrlAgainst(baseUrl: string, u: string | null | undefined): string | null | undefined;
export function resolveMediaUrlAgainst(baseUrl: string, u: string | null | undefined): string | null | undefined {
  if (u === undefined || u === null || u === '') return u;
  if (ABSOLUTE_HTTP.test(u)) return u;
  return mediaServerOrigin(baseUrl) + (u.startsWith('/') ? '' : '/') + u;
}

// The origin (scheme, host, port) of a URL, or null when the text is no URL. Used to decide
// whether a request goes to the content server itself.
export function originOf(url: string): string | null {
  try {
    const { origin } = new URL(url);
    return origin === 'null' ? null : origin;
  } catch {
    return null;
  }
}
