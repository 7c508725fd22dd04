// The page's side of a media pieces worker, against a stand-in worker that says what each
// case needs: what it reports reaches the download as the page's own run would say it.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MediaFetchError } from './media-reply';
import type { PieceRun } from './piece-run';
import type { PieceWorkerJob, PieceWorkerReport } from './piece-worker-messages';
import { pieceWorkerRunner } from './piece-worker-runner';
import { RunnerUnavailable } from './runner-unavailable';

const RUN: PieceRun = { url: 'https://cms.example.test/uploads/film.webm', size: 100, next: { start: 10, end: 19 }, shareBytes: 40, largestPieceBytes: 10, idleLimitMs: 60_000 };

// Each worker made answers its job with these reports, or with an error event.
function standInWorkers(answer: (job: PieceWorkerJob) => Array<PieceWorkerReport | 'error'>) {
  const made: Array<{ url: string; job: PieceWorkerJob | null; terminated: boolean }> = [];
  class StandInWorker {
    onmessage: ((event: MessageEvent<PieceWorkerReport>) => void) | null = null;
    onerror: ((event: ErrorEvent) => void) | null = null;
    readonly #made: (typeof made)[number];
    constructor(url: string) {
      this.#made = { url, job: null, terminated: false };
      made.push(this.#made);
    }
    postMessage(job: PieceWorkerJob) {
      this.#made.job = job;
      queueMicrotask(() => {
        for (const report of answer(job)) {
          if (this.#made.terminated) return;
          if (report === 'error') this.onerror?.({ message: 'Script error', preventDefault() {} } as ErrorEvent);
          else this.onmessage?.({ data: report } as MessageEvent<PieceWorkerReport>);
        }
      });
    }
    terminate() {
      this.#made.terminated = true;
    }
  }
  vi.stubGlobal('Worker', StandInWorker);
  return made;
}

const runner = (signal?: AbortSignal) =>
  pieceWorkerRunner({ scriptUrl: '/assets/media-piece-worker.js', serverOrigin: 'https://cms.example.test', readToken: async () => 'tok', databaseName: 'db', ...(signal ? { signal } : {}) });

afterEach(() => vi.unstubAllGlobals());

describe('a run of pieces in a worker', () => {
  it('gives the job with the token, passes on each stored piece, and ends the worker with the next piece', async () => {
    const made = standInWorkers(() => [{ kind: 'stored', end: 19 }, { kind: 'stored', end: 29 }, { kind: 'done', next: { start: 30, end: 39 } }]);
    const stored: number[] = [];
    await expect(runner()(RUN, (end) => stored.push(end))).resolves.toEqual({ start: 30, end: 39 });
    expect(stored).toEqual([19, 29]);
    expect(made).toEqual([{ url: '/assets/media-piece-worker.js', job: { run: RUN, serverOrigin: 'https://cms.example.test', token: 'tok', databaseName: 'db' }, terminated: true }]);
  });

  it('sends no token to a worker fetching a file of another host', async () => {
    const made = standInWorkers(() => [{ kind: 'done', next: null }]);
    await runner()({ ...RUN, url: 'https://elsewhere.example/film.webm' });
    expect(made[0]!.job!.token).toBeNull();
  });

  it.each([
    ['a refused reply, as the same media failure', { kind: 'failed', message: 'Media fetch failed: x \u2014 HTTP 500', failure: 'status', status: 500 }, new MediaFetchError('Media fetch failed: x \u2014 HTTP 500', 'status', 500)],
    ['any other failure, with its message', { kind: 'failed', message: 'Load failed' }, new Error('Load failed')],
  ] as const)('fails with %s', async (_case, report, expected) => {
    const made = standInWorkers(() => [report]);
    const failure = await runner()(RUN).catch((error: unknown) => error);
    expect(failure).toEqual(expected);
    expect(failure).toBeInstanceOf(expected.constructor);
    if (failure instanceof MediaFetchError) expect([failure.failure, failure.status]).toEqual(['status', 500]);
    expect(made[0]!.terminated).toBe(true);
  });

  it('reports a worker that breaks or cannot load as unavailable, so that the page runs the pieces itself', async () => {
    const made = standInWorkers(() => ['error']);
    await expect(runner()(RUN)).rejects.toBeInstanceOf(RunnerUnavailable);
    expect(made[0]!.terminated).toBe(true);
  });

  it('ends the worker at once when the download is cancelled, with the cancel as the reason', async () => {
    const made = standInWorkers(() => []);
    const cancel = new AbortController();
    const running = runner(cancel.signal)(RUN);
    await vi.waitFor(() => expect(made[0]?.job).not.toBeNull());
    cancel.abort(new Error('The download was cancelled'));
    await expect(running).rejects.toThrow('The download was cancelled');
    expect(made[0]!.terminated).toBe(true);
  });
});
