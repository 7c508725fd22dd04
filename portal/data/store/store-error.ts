// Failures that the local store itself detects (a record without a usable key, a query
// value that is no key, a table outside a transaction). Failures the platform reports
// (storage full, the database cannot be opened) reach callers as the platform's own errors.
export class StoreError extends Error {
  constructor(message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.name = 'StoreError';
  }
}

// The platform reports some failures as events without an error object; callers always get one.
export function asError(reason: unknown, fallbackMessage: string): Error {
  if (reason instanceof Error) return reason;
  if (typeof DOMException !== 'undefined' && reason instanceof DOMException) return reason;
  return new StoreError(fallbackMessage, { cause: reason });
}
