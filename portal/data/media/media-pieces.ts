// A big media file fetched a piece at a time with range requests, each piece stored as it
// arrives, and made into the file's one entry of the media table once every piece is in.
// Some engines gather a streamed body whole in memory before they store it (WebKitGTK: its
// response cache, and the stream reads themselves fall far behind), so a file of hundreds of
// MB took that much memory while it arrived. Pieces of a megabyte keep a download's memory
// about the same whatever the file's size. A file that is made of pieces is kept in the media
// table only: the response cache would read it whole again. Nothing of it counts as held
// until the last piece is in and the entry is written, in one transaction with the pieces'
// removal.
import type { LocalStore } from '../store/local-store';
import type { ByteRange, FilePart } from './byte-ranges';
import type { MediaReply, ReceivedBytes } from './media-request';

export const PIECE_BYTES = 1_048_576;
// A piece is read whole, so the idle limit covers the whole of it: on a slow link pieces
// shrink to as little as this, so that each still arrives well within the limit.
export const SMALLEST_PIECE_BYTES = 65_536;

export interface PiecesDependencies {
  store: LocalStore;
  // The media request for these bytes of the file.
  request(range: ByteRange, onBytes?: ReceivedBytes): Promise<MediaReply>;
  now(): number;
  // The largest piece asked for, and the size of the first.
  pieceBytes: number;
  // How long a request may go without receiving anything: a piece must arrive within it.
  idleLimitMs: number;
}

// The size of the next piece: as much as the link brought in a quarter of the idle limit
// while the last piece arrived, within SMALLEST_PIECE_BYTES (or the largest, if smaller) and
// the largest.
export function nextPieceBytes(lastBytes: number, tookMs: number, idleLimitMs: number, largest: number): number {
  const fitting = Math.floor((lastBytes / Math.max(tookMs, 1)) * (idleLimitMs / 4));
  return Math.min(largest, Math.max(Math.min(SMALLEST_PIECE_BYTES, largest), fitting));
}

// The keys around every piece of the file; the table's key order is the pieces' order.
const firstKey = (url: string): [string, number] => [url, 0];
const pastLastKey = (url: string): [string, number] => [url, Number.MAX_SAFE_INTEGER];

async function dropPieces(store: LocalStore, url: string): Promise<void> {
  const keys = await store.mediaPieces.primaryKeysBetween('key', firstKey(url), pastLastKey(url));
  if (keys.length > 0) await store.mediaPieces.bulkDelete(keys);
}

async function streamedPiece(reply: MediaReply): Promise<Blob> {
  try {
    return await new Response(reply.body).blob();
  } catch (error) {
    throw reply.failure() ?? error;
  }
}

// A part the server sent for the first piece that leaves more of the file to ask for.
export function isFirstOfPieces(part: FilePart | null): part is FilePart {
  return part !== null && part.start === 0 && part.end + 1 < part.total;
}

// Stores the file from the reply for its first piece on, asking for each further piece in
// turn. Fails, leaving nothing held and no piece behind, when any piece fails or is not the
// part asked for.
export async function storeInPieces(url: string, first: MediaReply & { part: FilePart }, deps: PiecesDependencies, onBytes?: ReceivedBytes): Promise<void> {
  const size = first.part.total;
  await dropPieces(deps.store, url);
  try {
    let reply: MediaReply = first;
    let start = 0;
    let end = Math.min(deps.pieceBytes, size) - 1;
    // The first piece's body is read from here on; its headers have arrived.
    let askedAt = deps.now();
    for (;;) {
      const part = reply.part;
      if (part?.start !== start || part.end !== end || part.total !== size) {
        reply.cancel(new Error(`The server answered another part of ${url} than the one asked for`));
        throw reply.failure();
      }
      // Later pieces are read whole, as the platform keeps them: a streamed read took every
      // piece through the page's memory, which this engine freed late. The first is read as it
      // arrives, under the idle limit as any small file, and its time sizes the next.
      const blob = start === 0 ? await streamedPiece(reply) : await reply.whole();
      if (blob.size !== end - start + 1) throw new Error(`A part of ${url} arrived cut short: ${blob.size} of ${end - start + 1} bytes`);
      await deps.store.mediaPieces.put({ key: [url, start], url, blob });
      const pieceBytes = nextPieceBytes(blob.size, deps.now() - askedAt, deps.idleLimitMs, deps.pieceBytes);
      start = end + 1;
      if (start === size) break;
      end = Math.min(start + pieceBytes, size) - 1;
      const from = start;
      askedAt = deps.now();
      reply = await deps.request({ start, end }, onBytes && ((received) => onBytes(from + received, size)));
    }
    await deps.store.transaction(['mediaPieces', 'media'], async (tables) => {
      const pieces = await tables.mediaPieces.recordsBetween('key', firstKey(url), pastLastKey(url));
      // Each piece stays in its own stored file: the whole is made without reading them.
      const blob = new Blob(
        pieces.map((piece) => piece.blob),
        { type: first.mimeType },
      );
      if (blob.size !== size) throw new Error(`The stored pieces of ${url} make ${blob.size} of its ${size} bytes`);
      await tables.media.put({ url, blob, cachedAt: deps.now(), mimeType: first.mimeType });
      await tables.mediaPieces.bulkDelete(pieces.map((piece) => piece.key));
    });
  } catch (error) {
    await dropPieces(deps.store, url).catch(() => undefined);
    throw error;
  }
}
