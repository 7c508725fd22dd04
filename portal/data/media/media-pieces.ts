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
import type { MediaPiece } from '../store/schema';
import type { ByteRange, FilePart } from './byte-ranges';
import type { MediaReply, ReceivedBytes } from './media-request';
import { pieceAfter, runPieces, wholePiece, type PieceRunner } from './piece-run';
import { RunnerUnavailable } from './runner-unavailable';

export const PIECE_BYTES = 1_048_576;
// What one run of pieces takes before it ends and the next begins: a run in a worker frees
// everything its pieces left behind when it ends.
export const RUN_SHARE_BYTES = 8 * 1_048_576;

export interface PiecesDependencies {
  store: LocalStore;
  // The media request for these bytes of the file.
  request(range: ByteRange): Promise<MediaReply>;
  now(): number;
  // The largest piece asked for, and the size of the first.
  pieceBytes: number;
  // How long a request may go without receiving anything: a piece must arrive within it.
  idleLimitMs: number;
  // Runs the pieces after the first elsewhere (a worker). Without it, or once a run there
  // fails with RunnerUnavailable, the page runs them itself.
  runElsewhere?: PieceRunner;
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
    // The first piece's body is read from here on; its headers have arrived.
    const askedAt = deps.now();
    // Read as it arrives, under the idle limit as any small file; its time sizes the next.
    const blob = wholePiece(url, first.part, await streamedPiece(first));
    await deps.store.mediaPieces.put({ key: [url, 0], url, blob });
    const runShape = { url, size, shareBytes: RUN_SHARE_BYTES, largestPieceBytes: deps.pieceBytes, idleLimitMs: deps.idleLimitMs };
    let next = pieceAfter(first.part, deps.now() - askedAt, runShape);
    const onStored = onBytes && ((end: number) => onBytes(end + 1, size));
    const putPiece = async (piece: MediaPiece) => {
      await deps.store.mediaPieces.put(piece);
    };
    const inPage: PieceRunner = (run, heard) => runPieces(run, { request: deps.request, putPiece, now: deps.now }, heard);
    let runner = deps.runElsewhere ?? inPage;
    while (next) {
      try {
        next = await runner({ ...runShape, next }, onStored);
      } catch (error) {
        // A worker that could not run: the page goes on from the same piece itself.
        if (!(error instanceof RunnerUnavailable)) throw error;
        runner = inPage;
      }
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
