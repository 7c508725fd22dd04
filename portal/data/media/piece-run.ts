// One run of a big file's pieces: each is asked for, read whole, checked and stored as it
// arrives, sized to what the link brings, until the file ends or the run has taken its share.
// The page runs it in a worker of its own where it can (piece-worker-runner.ts), and itself
// where it cannot; the worker's end frees at once what the pieces left behind.
import type { MediaPiece } from '../store/schema';
import type { ByteRange } from './byte-ranges';
import type { MediaReply } from './media-request';

// A piece is read whole, so the idle limit covers the whole of it: on a slow link pieces
// shrink to as little as this, so that each still arrives well within the limit.
export const SMALLEST_PIECE_BYTES = 65_536;

export interface PieceRun {
  url: string;
  // The whole file's length.
  size: number;
  // The piece to ask for first.
  next: ByteRange;
  // The run ends at the first piece that brings what it has taken to this many bytes.
  shareBytes: number;
  largestPieceBytes: number;
  // How long a request may go without receiving anything: a piece must arrive within it.
  idleLimitMs: number;
}

export interface PieceRunDependencies {
  request(range: ByteRange): Promise<MediaReply>;
  putPiece(piece: MediaPiece): Promise<void>;
  now(): number;
}

// Hears of each stored piece by the last byte it brings.
export type PieceStored = (end: number) => void;

// Runs the pieces from run.next on; gives the next piece to ask for, or null once the
// file's last piece is stored. Fails at the first piece that fails or is not the part asked for.
export type PieceRunner = (run: PieceRun, onStored?: PieceStored) => Promise<ByteRange | null>;

// The size of the next piece: as much as the link brought in a quarter of the idle limit
// while the last piece arrived, within SMALLEST_PIECE_BYTES (or the largest, if smaller) and
// the largest.
export function nextPieceBytes(lastBytes: number, tookMs: number, idleLimitMs: number, largest: number): number {
  const fitting = Math.floor((lastBytes / Math.max(tookMs, 1)) * (idleLimitMs / 4));
  return Math.min(largest, Math.max(Math.min(SMALLEST_PIECE_BYTES, largest), fitting));
}

// The piece after a stored one that took tookMs; null past the file's end.
export function pieceAfter(stored: ByteRange, tookMs: number, run: Pick<PieceRun, 'size' | 'idleLimitMs' | 'largestPieceBytes'>): ByteRange | null {
  const start = stored.end + 1;
  if (start >= run.size) return null;
  const bytes = nextPieceBytes(stored.end - stored.start + 1, tookMs, run.idleLimitMs, run.largestPieceBytes);
  return { start, end: Math.min(start + bytes, run.size) - 1 };
}

// The piece's bytes, once they are all the range asked for.
export function wholePiece(url: string, range: ByteRange, blob: Blob): Blob {
  const wanted = range.end - range.start + 1;
  if (blob.size !== wanted) throw new Error(`A part of ${url} arrived cut short: ${blob.size} of ${wanted} bytes`);
  return blob;
}

export async function runPieces(run: PieceRun, deps: PieceRunDependencies, onStored?: PieceStored): Promise<ByteRange | null> {
  let next: ByteRange | null = run.next;
  for (let taken = 0; next && taken < run.shareBytes; ) {
    const range: ByteRange = next;
    const askedAt = deps.now();
    const reply = await deps.request(range);
    const part = reply.part;
    if (part?.start !== range.start || part.end !== range.end || part.total !== run.size) {
      reply.cancel(new Error(`The server answered another part of ${run.url} than the one asked for`));
      throw reply.failure();
    }
    // Read whole, as the platform keeps it: a streamed read took every piece through the
    // page's memory, which this engine freed late.
    const blob = wholePiece(run.url, range, await reply.whole());
    await deps.putPiece({ key: [run.url, range.start], url: run.url, blob });
    onStored?.(range.end);
    taken += blob.size;
    next = pieceAfter(range, deps.now() - askedAt, run);
  }
  return next;
}
