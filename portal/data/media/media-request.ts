// The request for one media file: what it may carry follows the token rule of
// token-request.ts; a file that receives nothing for the idle limit fails, so that one
// stalled file cannot hold a download (and every sync after it) forever; and the body is
// handed on as a stream, never gathered in memory, since a lesson video may be larger than
// the memory the page has.
import { announcedSize, mimeTypeOf, replyFailure, stallFailure } from './media-reply';
import { rangeHeader, replyPart, type ByteRange, type FilePart } from './byte-ranges';
import { requestWithToken, type TokenRequestOptions } from './token-request';

export interface MediaRequestOptions extends Omit<TokenRequestOptions, 'signal'> {
  // How long the request may go without receiving anything before it is given up.
  idleLimitMs: number;
  // Gives the request up at once, with the signal's reason, wherever it is.
  signal?: AbortSignal;
  // Only these bytes of the file, first and last included.
  range?: ByteRange;
}

// A reply that passed the checks, its body not yet read.
export interface MediaReply {
  mimeType: string;
  // The whole file's length as the server announced it (for a part, the total it names);
  // null when it gave none.
  size: number | null;
  // Whether the server answered with a part of the file (206) rather than all of it.
  partial: boolean;
  // The part of the file this reply carries (a reply to a range request), as the server
  // names it; null for the whole file or a part it does not name.
  part: FilePart | null;
  // The file's bytes as they arrive. It errors, rather than ending early, when the file is
  // cut short, stalls or outgrows its limit, so whoever stores it keeps nothing.
  body: ReadableStream<Uint8Array>;
  // At most this many bytes may arrive; more fails the body with the given failure.
  limitTo(bytes: number, failure: () => Error): void;
  // Gives the request up: the body errors and the connection is dropped.
  cancel(failure: Error): void;
  // Why the body failed, when it was this side that failed it (a stall, a cut, the limit).
  failure(): Error | null;
  // The whole body at once, as the platform keeps it, instead of the stream: its bytes never
  // pass through the page's memory. Arrivals cannot be seen, so the idle limit covers the
  // whole body and progress is heard once, at its end.
  whole(): Promise<Blob>;
}

export type ReceivedBytes = (received: number, size: number | null) => void;

// Aborts the request when nothing has arrived for the limit; every arrival restarts it.
class IdleWatchdog {
  readonly controller = new AbortController();
  #timer: ReturnType<typeof setTimeout> | undefined;
  #fire!: (error: Error) => void;
  readonly #fireHandlers: Array<(error: Error) => void> = [];
  readonly #stopHandlers: Array<() => void> = [];
  // Why the request was given up: the idle limit, or a cancellation.
  reason: Error | null = null;
  // Rejects when the limit passes; raced against every wait of the request.
  readonly stalled: Promise<never>;

  readonly #limitMs: number;
  readonly #failure: () => Error;

  constructor(
    limitMs: number,
    failure: () => Error,
  ) {
    this.#limitMs = limitMs;
    this.#failure = failure;
    this.stalled = new Promise<never>((_resolve, reject) => (this.#fire = reject));
    // Nobody may be racing against it at the moment it fires.
    this.stalled.catch(() => undefined);
    this.touch();
  }

  touch(): void {
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => this.giveUp(this.#failure()), this.#limitMs);
  }

  giveUp(error: Error): void {
    if (this.reason) return;
    this.stop();
    this.reason = error;
    this.#fire(error);
    for (const handler of this.#fireHandlers) handler(error);
    this.controller.abort();
  }

  onFire(handler: (error: Error) => void): void {
    this.#fireHandlers.push(handler);
  }

  race<T>(work: Promise<T>): Promise<T> {
    return Promise.race([work, this.stalled]);
  }

  // Runs once, when the request has ended one way or another.
  onStop(handler: () => void): void {
    this.#stopHandlers.push(handler);
  }

  stop(): void {
    clearTimeout(this.#timer);
    for (const handler of this.#stopHandlers.splice(0)) handler();
  }
}

// The reply's body, read only as fast as the caller reads it: every arrival restarts the
// idle limit and is reported, and a file that stalls or outgrows its limit errors the stream
// instead of ending it. The bytes are not held against the announced length: the platform
// already fails a body cut short of it, and a compressed reply announces its compressed
// length while the body arrives decoded.
function countedBody(response: Response, size: number | null, watchdog: IdleWatchdog, onBytes?: ReceivedBytes) {
  let received = 0;
  let limit: { bytes: number; failure: () => Error } | null = null;
  let failure: Error | null = null;
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  // Taken only when the body is read as a stream, so that whole() may read it instead.
  let reader: ReadableStreamDefaultReader<Uint8Array> | null | undefined;
  const source = () => (reader === undefined ? (reader = response.body?.getReader() ?? null) : reader);
  const fail = (error: Error) => {
    if (failure) return;
    failure = error;
    watchdog.stop();
    controller.error(error);
    reader?.cancel(error).catch(() => undefined);
    watchdog.controller.abort();
  };
  watchdog.onFire(fail);
  const body = new ReadableStream<Uint8Array>(
    {
      start(c) {
        controller = c;
      },
      async pull(c) {
        let next: ReadableStreamReadResult<Uint8Array>;
        try {
          const from = source();
          next = from ? await from.read() : { done: true, value: undefined };
        } catch (error) {
          watchdog.stop();
          // A cut connection: the platform's error, unless this side failed the body first.
          throw failure ?? error;
        }
        if (failure) return;
        if (next.done) {
          watchdog.stop();
          return c.close();
        }
        watchdog.touch();
        received += next.value.byteLength;
        if (limit && received > limit.bytes) return fail(limit.failure());
        c.enqueue(next.value);
        onBytes?.(received, size);
      },
      cancel(reason) {
        watchdog.stop();
        watchdog.controller.abort();
        return reader?.cancel(reason);
      },
    },
    // Nothing is read ahead of the caller.
    { highWaterMark: 0 },
  );
  return {
    body,
    limitTo(bytes: number, make: () => Error) {
      limit = { bytes, failure: make };
    },
    cancel: fail,
    failure: () => failure,
    async whole() {
      let blob: Blob;
      try {
        blob = await watchdog.race(response.blob());
      } catch (error) {
        throw failure ?? watchdog.reason ?? error;
      } finally {
        watchdog.stop();
      }
      if (limit && blob.size > limit.bytes) {
        fail(limit.failure());
        throw failure;
      }
      onBytes?.(blob.size, size);
      return blob;
    },
  };
}

// Sends the media request and applies the reply checks to the final reply. Fails with the
// platform's network error or a MediaFetchError for a refused or stalled reply; a refused
// reply's body is never read. The body of the reply it gives is read by the caller, under
// the same idle limit.
export async function requestMediaFile(url: string, options: MediaRequestOptions, onBytes?: ReceivedBytes): Promise<MediaReply> {
  const watchdog = new IdleWatchdog(options.idleLimitMs, () => stallFailure(url, options.idleLimitMs));
  const { signal } = options;
  const cancel = () => watchdog.giveUp(signal!.reason instanceof Error ? signal!.reason : new Error('The download was cancelled'));
  if (signal?.aborted) cancel();
  signal?.addEventListener('abort', cancel, { once: true });
  // A download's signal outlives its many requests (a big file's pieces): an ended request's
  // listener would keep the request, and what it read, alive until the download ends.
  watchdog.onStop(() => signal?.removeEventListener('abort', cancel));
  let response: Response;
  try {
    response = await requestWithToken(url, {
      serverOrigin: options.serverOrigin,
      readToken: options.readToken,
      signal: watchdog.controller.signal,
      ...(options.range ? { headers: { Range: rangeHeader(options.range) } } : {}),
      // Each reply, the redirect's too, counts as something received.
      fetch: async (address, init) => {
        const reply = await watchdog.race(options.fetch(address, init));
        watchdog.touch();
        return reply;
      },
    });
  } catch (error) {
    watchdog.stop();
    // Whatever the aborted fetch reports, a stall or a cancellation is reported as such.
    throw watchdog.reason ?? error;
  }
  const contentType = response.headers.get('Content-Type');
  const refused = replyFailure(url, response.status, contentType);
  if (refused) {
    watchdog.stop();
    // The refused body is never read; dropping it frees the connection.
    watchdog.controller.abort();
    throw refused;
  }
  const partial = response.status === 206;
  const part = partial ? replyPart(response.headers.get('Content-Range')) : null;
  const size = part ? part.total : announcedSize(response.headers.get('Content-Length'));
  return {
    mimeType: mimeTypeOf(contentType),
    size,
    partial,
    part,
    ...countedBody(response, size, watchdog, onBytes),
  };
}
