// How a media reply is judged and labelled. Pure, so the rules are tested as tables.

export type MediaFailure = 'status' | 'html' | 'stalled';

export class MediaFetchError extends Error {
  override readonly name = 'MediaFetchError';

  constructor(
    message: string,
    readonly failure: MediaFailure,
    readonly status?: number,
  ) {
    super(message);
  }
}

export function statusFailure(url: string, status: number): MediaFetchError {
  return new MediaFetchError(`Media fetch failed: ${url} \u2014 HTTP ${status}`, 'status', status);
}

export function htmlFailure(url: string): MediaFetchError {
  return new MediaFetchError(
    `Media fetch for ${url} returned HTML instead of a file. The CMS endpoint may require authentication or is redirecting to a login page. Check CORS headers and that the JWT has access to document endpoints.`,
    'html',
  );
}

export function stallFailure(url: string, idleLimitMs: number): MediaFetchError {
  return new MediaFetchError(`Media fetch for ${url} received nothing for ${idleLimitMs / 1000} s and was given up`, 'stalled');
}

// The checks on the final reply, in order: a status outside 2xx, then an HTML body (a
// sign-in or error page served with 200 must never be stored as a file). The test for HTML
// is deliberately case-sensitive and a plain substring test.
export function refusedReply(status: number, contentType: string | null): 'status' | 'html' | null {
  if (status < 200 || status > 299) return 'status';
  if ((contentType ?? '').includes('text/html')) return 'html';
  return null;
}

export function replyFailure(url: string, status: number, contentType: string | null): MediaFetchError | null {
  switch (refusedReply(status, contentType)) {
    case 'status':
      return statusFailure(url, status);
    case 'html':
      return htmlFailure(url);
    case null:
      return null;
  }
}

// The stored MIME type: the header's value up to the first ";", trimmed, letters as sent;
// the empty text without the header.
export function mimeTypeOf(contentType: string | null): string {
  if (contentType === null) return '';
  return contentType.split(';', 1)[0]!.trim();
}
