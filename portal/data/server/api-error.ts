// The three ways a call to the content server fails, each with the message its callers
// (and the sync status, which stores it) see. A status failure also keeps the reply's
// status, which the client's own 401 handling reads.

export type ApiFailure = 'status' | 'network' | 'timeout';

export class ApiError extends Error {
  override readonly name = 'ApiError';

  private constructor(
    message: string,
    readonly failure: ApiFailure,
    readonly status: number | undefined,
  ) {
    super(message);
  }

  static status(status: number): ApiError {
    return new ApiError(`Request failed with status code ${status}`, 'status', status);
  }

  // No reply at all: refused connection, unknown host, failed TLS, refused by the page's
  // cross-origin rules, or a connection lost before the reply was complete.
  static network(): ApiError {
    return new ApiError('Network Error', 'network', undefined);
  }

  static timeout(limitMs: number): ApiError {
    return new ApiError(`timeout of ${limitMs}ms exceeded`, 'timeout', undefined);
  }
}
