// The media pieces worker: runs one share of a big file's pieces (piece-run.ts) and ends. It
// lives apart from the page so that what each piece leaves behind goes with it, at once,
// instead of waiting for the page's collector.
import { requestMediaFile } from './data/media/media-request';
import { MediaFetchError } from './data/media/media-reply';
import { runPieces } from './data/media/piece-run';
import type { PieceWorkerJob, PieceWorkerReport } from './data/media/piece-worker-messages';
import type { MediaPiece } from './data/store/schema';

const report = (message: PieceWorkerReport) => postMessage(message);

// The page's database as it stands: opened without a version, so it is never upgraded here.
function openDatabase(name: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open(name);
    opening.onsuccess = () => resolve(opening.result);
    opening.onerror = () => reject(opening.error ?? new Error(`The database ${name} could not be opened`));
  });
}

function putPiece(database: IDBDatabase, piece: MediaPiece): Promise<void> {
  return new Promise((resolve, reject) => {
    const transaction = database.transaction('mediaPieces', 'readwrite');
    transaction.objectStore('mediaPieces').put(piece);
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error ?? new Error('Storing a piece was aborted'));
  });
}

async function work({ run, serverOrigin, token, databaseName }: PieceWorkerJob): Promise<void> {
  const database = await openDatabase(databaseName);
  try {
    const next = await runPieces(
      run,
      {
        request: (range) => requestMediaFile(run.url, { serverOrigin, readToken: async () => token, fetch: (url, init) => fetch(url, init), idleLimitMs: run.idleLimitMs, range }),
        putPiece: (piece) => putPiece(database, piece),
        now: Date.now,
      },
      (end) => report({ kind: 'stored', end }),
    );
    report({ kind: 'done', next });
  } finally {
    database.close();
  }
}

addEventListener('message', (event: MessageEvent<PieceWorkerJob>) => {
  work(event.data).catch((error: unknown) => {
    const failure: PieceWorkerReport =
      error instanceof MediaFetchError
        ? { kind: 'failed', message: error.message, failure: error.failure, ...(error.status === undefined ? {} : { status: error.status }) }
        : { kind: 'failed', message: error instanceof Error ? error.message : String(error) };
    report(failure);
  });
});
