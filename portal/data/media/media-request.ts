// The request for one media file: what it may carry follows the token rule of
// token-request.ts; and a file that receives nothing for the idle limit fails, so that one
// stalled file cannot hold a download (and every sync after it) forever.
import { mimeTypeOf, replyFailure, stallFailure } from './media-reply';
import { requestWithToken, type TokenRequestOptions } from './token-request';

export interface MediaRequestOptions extends Omit<TokenRequestOptions, 'signal'> {
  // How long the request may go without receiving anything before it is given up.
  idleLimitMs: number;
}

export interface MediaFile {
  // The file's bytes, labelled with the chosen MIME type.
  blob: Blob;
  mimeType: string;
}

// Aborts the request when nothing has arrived for the limit; every arrival restarts it.
class IdleWatchdog {
  readonly controller = new AbortController();
  private timer: ReturnType<typeof setTimeout> | undefined;
  private fire!: (error: Error) => void;
  fired = false;
  // Rejects when the limit passes; raced against every wait of the request.
  readonly stalled: Promise<never>;

  constructor(
    private readonly limitMs: number,
    private readonly failure: () => Error,
  ) {
    this.stalled = new Promise<never>((_resolve, reject) => (this.fire = reject));
    // Nobody may be racing against it at the moment it fires.
    this.stalled.catch(() => undefined);
    this.touch();
  }

  touch(): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.fired = true;
      this.fire(this.failure());
      this.controller.abort();
    }, this.limitMs);
  }

  race<T>(work: Promise<T>): Promise<T> {
    return Promise.race([work, this.stalled]);
  }

  stop(): void {
    clearTimeout(this.timer);
  }
}

async function readWhole(response: Response, watchdog: IdleWatchdog): Promise<Uint8Array[]> {
  const chunks: Uint8Array[] = [];
  if (!response.body) return chunks;
  const reader = response.body.getReader();
  try {
    for (;;) {
      const { done, value } = await watchdog.race(reader.read());
      if (done) return chunks;
      watchdog.touch();
      chunks.push(value);
    }
  } finally {
    if (watchdog.fired) reader.cancel().catch(() => undefined);
  }
}

// Fetches the whole file and applies the reply checks to the final reply. Fails with the
// platform's network error, a MediaFetchError for a refused or stalled reply, and never
// returns a refused reply's body.
export async function fetchMediaFile(url: string, options: MediaRequestOptions): Promise<MediaFile> {
  const watchdog = new IdleWatchdog(options.idleLimitMs, () => stallFailure(url, options.idleLimitMs));
  try {
    const response = await requestWithToken(url, {
      serverOrigin: options.serverOrigin,
      readToken: options.readToken,
      signal: watchdog.controller.signal,
      // Each reply, the redirect's too, counts as something received.
      fetch: async (address, init) => {
        const reply = await watchdog.race(options.fetch(address, init));
        watchdog.touch();
        return reply;
      },
    });
    const contentType = response.headers.get('Content-Type');
    const failure = replyFailure(url, response.status, contentType);
    if (failure) {
      // The refused body is never read; dropping it frees the connection.
      watchdog.controller.abort();
      throw failure;
    }
    const mimeType = mimeTypeOf(contentType);
    const chunks = await readWhole(response, watchdog);
    return { blob: new Blob(chunks as BlobPart[], { type: mimeType }), mimeType };
  } catch (error) {
    // Whatever the aborted fetch or read reports, a stall is reported as a stall.
    if (watchdog.fired) throw stallFailure(url, options.idleLimitMs);
    throw error;
  } finally {
    watchdog.stop();
  }
}
