import { STATUS_CODES } from 'node:http';

// Handlers describe their answer as a value; the server decides how and when it is written
// (after a forced delay, with CORS headers, or not at all for a dropped connection).
export interface Reply {
  status: number;
  headers: Record<string, string>;
  body: string;
}

export function jsonReply(status: number, value: unknown, headers: Record<string, string> = {}): Reply {
  return { status, headers: { 'Content-Type': 'application/json; charset=utf-8', ...headers }, body: JSON.stringify(value) };
}

const ERROR_NAMES: Record<number, string> = {
  400: 'ValidationError',
  401: 'UnauthorizedError',
  403: 'ForbiddenError',
  404: 'NotFoundError',
  405: 'MethodNotAllowedError',
  413: 'PayloadTooLargeError',
};

/** The error envelope: {"data": null, "error": {status, name, message}}. */
export function errorReply(status: number, message?: string, headers: Record<string, string> = {}): Reply {
  const name = ERROR_NAMES[status] ?? (status >= 500 ? 'ApplicationError' : 'HttpError');
  return jsonReply(status, { data: null, error: { status, name, message: message ?? STATUS_CODES[status] ?? 'Error' } }, headers);
}

export function textReply(status: number, contentType: string, body: string): Reply {
  return { status, headers: { 'Content-Type': contentType }, body };
}
