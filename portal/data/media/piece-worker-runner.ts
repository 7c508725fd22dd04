// Runs a share of a big file's pieces in a worker of its own, which ends with the share.
// WebKitGTK frees what a fetched piece leaves behind (its reply, its bytes held for the
// database) only when the page's collector runs, and during a long download it could go
// hundreds of MB without running; a worker's end frees all of it at once. A worker that
// cannot load or breaks is reported as RunnerUnavailable, so the page runs the same pieces
// itself; a cancelled download ends the worker and its request at once.
import type { ByteRange } from './byte-ranges';
import { MediaFetchError } from './media-reply';
import { originOf } from './media-url';
import type { PieceRun, PieceRunner, PieceStored } from './piece-run';
import type { PieceWorkerJob, PieceWorkerReport } from './piece-worker-messages';
import { RunnerUnavailable } from './runner-unavailable';

export interface PieceWorkerOptions {
  scriptUrl: string;
  serverOrigin: string;
  readToken: () => Promise<string | null>;
  databaseName: string;
  signal?: AbortSignal;
}

const cancelled = (signal: AbortSignal) => (signal.reason instanceof Error ? signal.reason : new Error('The download was cancelled'));

export function pieceWorkerRunner(options: PieceWorkerOptions): PieceRunner {
  return async (run: PieceRun, onStored?: PieceStored) => {
    const { signal } = options;
    if (signal?.aborted) throw cancelled(signal);
    // The token goes only where the request may carry it.
    const token = originOf(run.url) === options.serverOrigin ? await options.readToken() : null;
    return new Promise<ByteRange | null>((resolve, reject) => {
      let worker: Worker;
      try {
        worker = new Worker(options.scriptUrl, { name: 'media pieces' });
      } catch (error) {
        reject(new RunnerUnavailable(`The media pieces worker could not start: ${String(error)}`));
        return;
      }
      const end = () => {
        worker.terminate();
        signal?.removeEventListener('abort', onAbort);
      };
      const onAbort = () => {
        end();
        reject(cancelled(signal!));
      };
      signal?.addEventListener('abort', onAbort, { once: true });
      worker.onmessage = ({ data }: MessageEvent<PieceWorkerReport>) => {
        if (data.kind === 'stored') return onStored?.(data.end);
        end();
        if (data.kind === 'done') return resolve(data.next);
        reject(data.failure ? new MediaFetchError(data.message, data.failure, data.status) : new Error(data.message));
      };
      worker.onerror = (event) => {
        event.preventDefault();
        end();
        reject(new RunnerUnavailable(`The media pieces worker stopped: ${event.message || 'it could not be loaded'}`));
      };
      const job: PieceWorkerJob = { run, serverOrigin: options.serverOrigin, token, databaseName: options.databaseName };
      worker.postMessage(job);
    });
  };
}
