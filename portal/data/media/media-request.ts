// The request for one media file, and the rules on what it may carry:
// - the bearer token and the platform's cookies go only to the content server's own origin;
//   a file on any other host is fetched without them;
// - a redirect is never followed with the token: when the server answers a credentialed
//   request with a redirect, the file is asked for again without credentials and the
//   redirect followed from there, so the token cannot travel to wherever it points;
// - a file that receives nothing for the idle limit fails, so that one stalled file cannot
//   hold a download (and every sync after it) forever.
import { mimeTypeOf, replyFailure, stallFailure } from './media-reply';
import { originOf } from './media-url';

export type MediaFetchFunction = (url: string, init: RequestInit) => Promise<Response>;

export interface MediaRequestOptions {
  // Origin of the content server: the only place the token is sent.
  serverOrigin: string;
  readToken: () => Promise<string | null>;
  fetch: MediaFetchFunction;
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

function anonymousInit(signal: AbortSignal): RequestInit {
  return { method: 'GET', credentials: 'omit', redirect: 'follow', signal };
}

async function credentialedInit(signal: AbortSignal, readToken: () => Promise<string | null>): Promise<RequestInit> {
  const token = await readToken();
  return {
    method: 'GET',
    headers: token ? { Authorization: `Bearer ${token}` } : {},
    credentials: 'include',
    redirect: 'manual',
    signal,
  };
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
  const { signal } = watchdog.controller;
  try {
    const toServer = originOf(url) === options.serverOrigin;
    const init = toServer ? await credentialedInit(signal, options.readToken) : anonymousInit(signal);
    let response = await watchdog.race(options.fetch(url, init));
    watchdog.touch();
    if (response.type === 'opaqueredirect') {
      response = await watchdog.race(options.fetch(url, anonymousInit(signal)));
      watchdog.touch();
    }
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
