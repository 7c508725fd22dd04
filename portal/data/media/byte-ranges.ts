// Asking for a part of a file and reading which part a reply carries (the "bytes" unit of
// HTTP range requests). Pure, so the rules are tested as tables.

// The first and the last byte wanted, both included.
export interface ByteRange {
  start: number;
  end: number;
}

// The part a reply carries and the whole file's length.
export interface FilePart extends ByteRange {
  total: number;
}

export function rangeHeader({ start, end }: ByteRange): string {
  return `bytes=${start}-${end}`;
}

// "Content-Range: bytes 0-1048575/419430400". A part whose total is unknown ("*") or whose
// numbers do not add up is no part this side can place in the file.
export function replyPart(contentRange: string | null): FilePart | null {
  const match = /^\s*bytes\s+(\d+)-(\d+)\/(\d+)\s*$/i.exec(contentRange ?? '');
  if (!match) return null;
  const [start, end, total] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (![start, end, total].every(Number.isSafeInteger) || start > end || end >= total) return null;
  return { start, end, total };
}
