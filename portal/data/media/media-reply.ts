// How a media reply is judged and labelled. Pure, so the rules are tested as tables.

export type MediaFailure = 'status' | 'html' | 'stalled' | 'no-room';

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

function megabytes(bytes: number): string {
  return (bytes / 1_048_576).toFixed(1);
}

// Every held file is kept twice, once in each tier, so a file needs room for two copies; a
// file fetched in pieces needs the same while its pieces are made into the one it keeps.
// A file of unknown length is known to need more than the room it has outgrown.
export function noRoomFailure(url: string, needed: number, free: number, atLeast = false): MediaFetchError {
  return new MediaFetchError(
    `Media file ${url} is too large for the storage left on this computer: keeping it needs ${atLeast ? 'more than ' : ''}${megabytes(needed)} MB and ${megabytes(Math.max(free, 0))} MB is free`,
    'no-room',
  );
}

// The room two copies of a file need, and whether it fits in what the storage estimate
// reports free. Without an estimate (a page that offers none) every file fits.
export function roomNeeded(size: number): number {
  return size * 2;
}

export function freeSpace(estimate: { usage?: number; quota?: number } | undefined): number | null {
  if (!estimate || typeof estimate.quota !== 'number' || typeof estimate.usage !== 'number') return null;
  return estimate.quota - estimate.usage;
}

// The length the server announced, or null when it gave none that can be read. For a
// compressed reply it is the compressed length: good for a figure and a first check of
// the room, never a promise of the bytes that arrive.
export function announcedSize(contentLength: string | null): number | null {
  if (contentLength === null || !/^\d+$/.test(contentLength.trim())) return null;
  const size = Number(contentLength.trim());
  return Number.isSafeInteger(size) ? size : null;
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
