// The course downloads running on this page, whoever started them, so that a student can
// cancel one from any view and a sync can wait for them instead of racing them.

export class DownloadCancelledError extends Error {
  override readonly name = 'DownloadCancelledError';

  constructor() {
    super('The download was cancelled');
  }
}

export class RunningDownloads {
  readonly #running = new Map<string, { controller: AbortController; done: Promise<unknown> }>();

  // Runs the download with a signal that "Cancel" aborts.
  run<T>(courseId: string, download: (signal: AbortSignal) => Promise<T>): Promise<T> {
    const controller = new AbortController();
    const done = download(controller.signal);
    const entry = { controller, done };
    this.#running.set(courseId, entry);
    const forget = () => {
      if (this.#running.get(courseId) === entry) this.#running.delete(courseId);
    };
    done.then(forget, forget);
    return done;
  }

  cancel(courseId: string): void {
    this.#running.get(courseId)?.controller.abort(new DownloadCancelledError());
  }

  // Settles once every download running now has ended, however it ended.
  async settled(): Promise<void> {
    await Promise.allSettled([...this.#running.values()].map((entry) => entry.done));
  }
}

export const pageDownloads = new RunningDownloads();
