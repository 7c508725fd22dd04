import type { IncomingMessage, ServerResponse } from 'node:http';
import { createServer, type Server } from 'node:https';
import type { AddressInfo, Socket } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { handleApiRequest, type RequestBody } from './api-handlers';
import { API_PREFIX, matchRoute } from './api-routes';
import { join } from 'node:path';
import { ensureCertificate } from './certificate-store';
import { CONTROL_PREFIX, handleControlRequest } from './control-handlers';
import { corsHeaders, preflightHeaders } from './cors';
import { defaultDataDir } from './data-dir';
import { forcedReply } from './forced-replies';
import { errorReply, type Reply } from './http-reply';
import { maskPassword, type LoggedRequest } from './request-log';
import { parseRange } from './media/byte-range';
import { largeFile } from './media/large-files';
import { findMediaFile, isGeneratedMediaPath, type MediaLookup } from './media/media-file';
import { ensureDemoMedia, type DemoMedia } from './media/media-generator';
import type { RouteBehaviour } from './route-controls';
import { ContentServerState } from './server-state';
import { Sessions } from './sessions';

export const DEFAULT_PORT = 8443;
const HOST = '127.0.0.1';
const MAX_BODY_BYTES = 1024 * 1024;

export interface ContentServerOptions {
  /** Port on 127.0.0.1; 0 picks any free port. Default 8443. */
  port?: number;
  /** Folder for the key and certificate, the sessions and the demo media. Default: $XDG_DATA_HOME/quillorn-content-server. */
  dataDir?: string;
  /** Folder for the generated demo media. Default: <dataDir>/media. Servers may share one. */
  mediaDir?: string;
  /** Serve the /__control routes. Default true. */
  controls?: boolean;
  /** Page origins allowed besides the app's and http://quillorn.localhost:<port>. */
  extraOrigins?: string[];
  /** One line per request and per notable event (sign-ins, uploads). */
  log?: (line: string) => void;
  /** Also serve the "Large Files" course and its files of hundreds of MiB. Default false. */
  largeFiles?: boolean;
  /** Adds the generated big course with this many lessons (5,000 for the full size) to the first demo student's list. */
  bigCourseLessons?: number;
}

export interface RunningContentServer {
  port: number;
  /** https://localhost:<port>, the origin the certificate is made for. */
  origin: string;
  /** origin + "/documents/api", the portal's server base URL. */
  baseUrl: string;
  certPath: string;
  keyPath: string;
  certPem: string;
  /** True when this start made a new certificate. */
  certificateCreated: boolean;
  /** In-process access to the test controls, the request log and the uploads. */
  state: ContentServerState;
  /**
   * Settles once the demo media are ready (made at the first start, reused later). The server
   * answers at once; requests for a generated file wait for this.
   */
  media: Promise<DemoMedia>;
  stop(): Promise<void>;
}

class BodyTooLarge extends Error {}

async function readBody(request: IncomingMessage): Promise<RequestBody> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of request) {
    size += (chunk as Buffer).length;
    if (size > MAX_BODY_BYTES) throw new BodyTooLarge();
    chunks.push(chunk as Buffer);
  }
  if (size === 0) return { kind: 'none' };
  const text = Buffer.concat(chunks).toString('utf8');
  try {
    return { kind: 'json', value: JSON.parse(text) };
  } catch {
    return { kind: 'not-json', text };
  }
}

function loggedBody(body: RequestBody): unknown {
  if (body.kind === 'none') return null;
  return body.kind === 'json' ? maskPassword(body.value) : body.text;
}

function isLoopback(address: string | undefined): boolean {
  return address === '::1' || /^(::ffff:)?127\./.test(address ?? '');
}

function header(request: IncomingMessage, name: string): string | undefined {
  const value = request.headers[name];
  return Array.isArray(value) ? value[0] : value;
}

export async function startContentServer(options: ContentServerOptions = {}): Promise<RunningContentServer> {
  const requestedPort = options.port ?? DEFAULT_PORT;
  if (!Number.isInteger(requestedPort) || requestedPort < 0 || requestedPort > 65535) throw new Error(`invalid port ${requestedPort}`);
  const dataDir = options.dataDir ?? defaultDataDir();
  const certificate = await ensureCertificate(dataDir);
  const state = new ContentServerState(new Sessions(join(dataDir, 'sessions.json')), {
    ...(options.bigCourseLessons === undefined ? {} : { bigCourseLessons: options.bigCourseLessons }),
    largeFiles: options.largeFiles ?? false,
  });
  const media = ensureDemoMedia(options.mediaDir ?? join(dataDir, 'media'));
  // Nobody may be waiting yet; the failure is reported to each media request and by the CLI.
  media.catch(() => {});
  const extraOrigins = options.extraOrigins ?? [];
  const controlsEnabled = options.controls ?? true;
  const log = options.log ?? (() => {});
  // Aborted at stop, so a long forced delay never keeps the process alive.
  const stopping = new AbortController();
  let publicOrigin = '';

  async function wait(ms: number, response: ServerResponse): Promise<boolean> {
    if (ms <= 0) return !response.destroyed;
    const gone = new AbortController();
    const onClose = () => gone.abort();
    response.once('close', onClose);
    try {
      await sleep(ms, undefined, { signal: AbortSignal.any([gone.signal, stopping.signal]) });
      return true;
    } catch {
      return false;
    } finally {
      response.off('close', onClose);
    }
  }

  /** Fires when the client goes away or the server stops. */
  function abandoned(response: ServerResponse): AbortSignal {
    const gone = new AbortController();
    if (response.destroyed) gone.abort();
    else response.once('close', () => gone.abort());
    return AbortSignal.any([gone.signal, stopping.signal]);
  }

  async function holdIfStalled(behaviour: RouteBehaviour | undefined, target: string, request: IncomingMessage, response: ServerResponse): Promise<boolean> {
    if (behaviour?.reply !== 'stall') return true;
    return state.stalls.hold(target, request.url ?? '', abandoned(response));
  }

  async function send(response: ServerResponse, reply: Reply, extraHeaders: Record<string, string>, bodyDelayMs = 0): Promise<boolean> {
    response.writeHead(reply.status, {
      ...reply.headers,
      ...extraHeaders,
      'Cache-Control': 'no-store',
      'Content-Length': String(Buffer.byteLength(reply.body)),
    });
    if (bodyDelayMs > 0) {
      response.flushHeaders();
      if (!(await wait(bodyDelayMs, response))) return false;
    }
    response.end(reply.body);
    return true;
  }

  async function handleControl(request: IncomingMessage, response: ServerResponse, url: URL): Promise<void> {
    // Only local processes without a browser page behind them may steer the server:
    // browsers always send Origin on cross-origin and POST requests.
    if (!controlsEnabled) return void (await send(response, errorReply(404), {}));
    if (!isLoopback(request.socket.remoteAddress) || header(request, 'origin') !== undefined) {
      return void (await send(response, errorReply(403, 'test controls accept only local requests without an Origin'), {}));
    }
    let body: RequestBody;
    try {
      body = await readBody(request);
    } catch (error) {
      if (!(error instanceof BodyTooLarge)) throw error;
      return void (await send(response, errorReply(413, 'request body larger than 1 MiB'), { Connection: 'close' }));
    }
    const reply = handleControlRequest(state, {
      method: request.method ?? 'GET',
      path: url.pathname.slice(CONTROL_PREFIX.length),
      searchParams: url.searchParams,
      body,
    });
    await send(response, reply, {});
  }

  async function handleApi(request: IncomingMessage, response: ServerResponse, url: URL): Promise<void> {
    const method = request.method ?? 'GET';
    const origin = header(request, 'origin');
    const match = matchRoute(method === 'OPTIONS' ? (header(request, 'access-control-request-method') ?? 'GET') : method, url.pathname);
    const route = match.kind === 'none' ? null : match.route;
    const logEntry = (body: unknown, preflight: boolean): LoggedRequest =>
      state.log.record({
        method,
        url: request.url ?? '',
        route,
        preflight,
        origin: origin ?? null,
        authorization: header(request, 'authorization') ?? null,
        contentType: header(request, 'content-type') ?? null,
        body,
      });

    if (method === 'OPTIONS') {
      const entry = logEntry(null, true);
      const allowed = origin === undefined ? undefined : preflightHeaders(origin, extraOrigins);
      entry.outcome = allowed ? 204 : 403;
      await send(response, allowed ? { status: 204, headers: {}, body: '' } : errorReply(403, 'origin not allowed'), allowed ?? {});
      return;
    }

    const cors = corsHeaders(origin, extraOrigins);
    let body: RequestBody;
    try {
      body = await readBody(request);
    } catch (error) {
      if (!(error instanceof BodyTooLarge)) throw error;
      logEntry(null, false).outcome = 413;
      await send(response, errorReply(413, 'request body larger than 1 MiB'), { ...cors, Connection: 'close' });
      return;
    }
    const entry = logEntry(loggedBody(body), false);
    const finish = (outcome: LoggedRequest['outcome']) => {
      entry.outcome = outcome;
      log(`${method} ${request.url} -> ${outcome}`);
    };

    if (match.kind !== 'route') {
      const reply = match.kind === 'none' ? errorReply(404) : errorReply(405, undefined, { Allow: match.allowed });
      await send(response, reply, cors);
      return finish(reply.status);
    }

    if (match.route === 'media') return handleMedia(request, response, url, match.param ?? '', cors, finish);

    const behaviour = state.controls.take(match.route);
    if (behaviour?.delayMs && !(await wait(behaviour.delayMs, response))) return finish('client-gone');
    if (!(await holdIfStalled(behaviour, match.route, request, response))) return finish('client-gone');
    if (behaviour?.reply === 'drop') {
      request.socket.destroy();
      return finish('dropped');
    }

    let reply = behaviour ? forcedReply(behaviour) : undefined;
    if (!reply) {
      reply = await handleApiRequest(
        { state, publicOrigin, note: log },
        {
          route: match.route,
          ...(match.param === undefined ? {} : { param: match.param }),
          searchParams: url.searchParams,
          ...(header(request, 'authorization') === undefined ? {} : { authorization: header(request, 'authorization')! }),
          body,
        },
      );
      if (behaviour?.status !== undefined) reply = { ...reply, status: behaviour.status };
    }
    if (behaviour?.dropAfterStore) {
      // The records are stored; the reply is lost on the way, as with a connection cut late.
      request.socket.destroy();
      return finish('dropped');
    }
    if (response.destroyed) return finish('client-gone');
    const complete = await send(response, reply, cors, behaviour?.bodyDelayMs);
    finish(complete ? reply.status : 'client-gone');
  }

  /**
   * Files under /uploads/. They need no token: the portal sends its token to the server's
   * origin, but media elements and images load them without one.
   */
  async function handleMedia(
    request: IncomingMessage,
    response: ServerResponse,
    url: URL,
    name: string,
    cors: Record<string, string>,
    finish: (outcome: LoggedRequest['outcome']) => void,
  ): Promise<void> {
    const path = url.pathname;
    const own = state.mediaControls.take(path);
    const behaviour = own ?? state.controls.take('media');
    const target = own ? path : 'media';
    if (behaviour?.delayMs && !(await wait(behaviour.delayMs, response))) return finish('client-gone');
    if (!(await holdIfStalled(behaviour, target, request, response))) return finish('client-gone');
    if (behaviour?.reply === 'drop') {
      request.socket.destroy();
      return finish('dropped');
    }
    if (behaviour?.redirect !== undefined) {
      await send(response, { status: 302, headers: { Location: behaviour.redirect }, body: '' }, cors);
      return finish(302);
    }
    const forced = behaviour ? forcedReply(behaviour) : undefined;
    if (forced) {
      const complete = await send(response, forced, cors, behaviour?.bodyDelayMs);
      return finish(complete ? forced.status : 'client-gone');
    }

    let mediaDir: string;
    try {
      mediaDir = isGeneratedMediaPath(name) ? (await media).dir : '';
    } catch (error) {
      await send(response, errorReply(503, `the demo media could not be made: ${(error as Error).message}`), cors);
      return finish(503);
    }
    const large = options.largeFiles ? largeFile(name) : undefined;
    const found: MediaLookup = large ? { kind: 'found', file: large } : await findMediaFile(name, mediaDir);
    if (found.kind === 'missing') {
      await send(response, errorReply(404, 'No such file'), cors);
      return finish(404);
    }
    const { bytes } = found.file;
    const contentType = behaviour?.contentType === undefined ? found.file.contentType : behaviour.contentType;
    const range = behaviour?.status === undefined ? parseRange(header(request, 'range'), bytes.length) : { kind: 'whole' as const };
    const headers: Record<string, string> = {
      ...cors,
      'Accept-Ranges': 'bytes',
      'Access-Control-Expose-Headers': 'Content-Range, Accept-Ranges, Content-Length',
      'Cache-Control': 'no-store',
    };
    if (contentType !== null) headers['Content-Type'] = contentType;
    if (range.kind === 'unsatisfiable') {
      response.writeHead(416, { ...headers, 'Content-Range': `bytes */${bytes.length}`, 'Content-Length': '0' });
      response.end();
      return finish(416);
    }
    const part = range.kind === 'part' ? bytes.subarray(range.start, range.end + 1) : bytes;
    const status = range.kind === 'part' ? 206 : (behaviour?.status ?? 200);
    if (range.kind === 'part') headers['Content-Range'] = `bytes ${range.start}-${range.end}/${bytes.length}`;
    response.writeHead(status, { ...headers, 'Content-Length': String(part.length) });
    if (request.method === 'HEAD') {
      response.end();
      return finish(status);
    }

    const cut = behaviour?.dropAfterBytes ?? behaviour?.stallAfterBytes;
    if (cut !== undefined || (behaviour?.bodyDelayMs ?? 0) > 0) response.flushHeaders();
    if (behaviour?.bodyDelayMs && !(await wait(behaviour.bodyDelayMs, response))) return finish('client-gone');
    if (cut !== undefined) {
      const head = part.subarray(0, Math.min(cut, part.length));
      if (head.length > 0) await new Promise<void>((resolve) => response.write(head, () => resolve()));
      if (behaviour?.dropAfterBytes !== undefined) {
        request.socket.destroy();
        return finish('dropped');
      }
      if (!(await state.stalls.hold(target, request.url ?? '', abandoned(response)))) return finish('client-gone');
      response.end(part.subarray(head.length));
      return finish(status);
    }
    response.end(part);
    finish(status);
  }

  const server: Server = createServer({ key: certificate.keyPem, cert: certificate.certPem }, (request, response) => {
    let url: URL;
    try {
      url = new URL(request.url ?? '/', 'https://localhost');
    } catch {
      void send(response, errorReply(400, 'bad request path'), {});
      return;
    }
    const handling = url.pathname.startsWith(CONTROL_PREFIX) ? handleControl(request, response, url) : handleApi(request, response, url);
    handling.catch((error: unknown) => {
      log(`error while answering ${request.method} ${request.url}: ${(error as Error).stack ?? String(error)}`);
      if (!response.headersSent) void send(response, errorReply(500, 'internal error'), corsHeaders(header(request, 'origin'), extraOrigins));
      else response.destroy();
    });
  });

  await new Promise<void>((resolve, reject) => {
    const onError = (error: NodeJS.ErrnoException) => {
      reject(
        error.code === 'EADDRINUSE'
          ? new Error(`port ${requestedPort} on ${HOST} is already in use; choose another with --port (0 picks a free one)`)
          : error,
      );
    };
    server.once('error', onError);
    server.listen(requestedPort, HOST, () => {
      server.off('error', onError);
      resolve();
    });
  });

  // Every socket from its first byte: closeAllConnections only knows sockets past the TLS
  // handshake, and one a browser opened ahead of need (or left half-open when it went
  // offline) would otherwise hold close() open for good.
  const sockets = new Set<Socket>();
  server.on('connection', (socket: Socket) => {
    sockets.add(socket);
    socket.once('close', () => sockets.delete(socket));
  });

  const port = (server.address() as AddressInfo).port;
  publicOrigin = `https://localhost:${port}`;
  let stopped: Promise<void> | undefined;

  return {
    port,
    origin: publicOrigin,
    baseUrl: publicOrigin + API_PREFIX,
    certPath: certificate.certPath,
    keyPath: certificate.keyPath,
    certPem: certificate.certPem,
    certificateCreated: certificate.created,
    state,
    media,
    stop() {
      stopped ??= new Promise<void>((resolve) => {
        stopping.abort();
        server.close(() => resolve());
        server.closeAllConnections();
        for (const socket of sockets) socket.destroy();
      });
      return stopped;
    },
  };
}
