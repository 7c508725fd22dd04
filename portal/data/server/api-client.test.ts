import { afterEach, describe, expect, it, vi } from 'vitest';
import { ACCEPT_HEADER, ApiClient, LARGE_REPLY_CHARS, type FetchFunction } from './api-client';
import { ApiError } from './api-error';

const BASE = 'https://content.test/documents/api';

interface Sent {
  url: string;
  init: RequestInit;
  headers: Record<string, string>;
}

// A fetch that records what it was asked and answers with `reply`.
function recordingFetch(reply: (sent: Sent) => Promise<Response> | Response) {
  const sent: Sent[] = [];
  const fetch: FetchFunction = async (url, init) => {
    const entry = { url, init, headers: { ...(init.headers as Record<string, string>) } };
    sent.push(entry);
    return reply(entry);
  };
  return { fetch, sent };
}

function client(fetch: FetchFunction, token: string | null = null, onUnauthorized = vi.fn(async () => {})) {
  return {
    onUnauthorized,
    api: new ApiClient({ baseUrl: BASE, timeLimitMs: 30_000, readToken: async () => token, onUnauthorized, fetch }),
  };
}

// Fails when the request is aborted, like the platform's fetch does.
function abortable(signal: AbortSignal | null | undefined): Promise<never> {
  return new Promise((_resolve, reject) => {
    signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
  });
}

afterEach(() => vi.useRealTimers());

describe('ApiClient requests', () => {
  it('sends a GET with the Accept header, no body, no cookies and no Authorization without a token', async () => {
    const { fetch, sent } = recordingFetch(() => new Response('[]'));
    await client(fetch, null).api.request({ method: 'GET', path: '/courses' });
    expect(sent).toHaveLength(1);
    expect(sent[0]!.url).toBe(`${BASE}/courses`);
    expect(sent[0]!.init.method).toBe('GET');
    expect(sent[0]!.init.credentials).toBe('omit');
    expect(sent[0]!.init.body).toBeUndefined();
    expect(sent[0]!.headers).toEqual({ Accept: ACCEPT_HEADER });
  });

  it('treats an empty token as none and sends "Bearer <token>" for a stored one', async () => {
    const { fetch, sent } = recordingFetch(() => new Response('{}'));
    await client(fetch, '').api.request({ method: 'GET', path: '/courses' });
    await client(fetch, 'abc.def').api.request({ method: 'GET', path: '/courses' });
    expect(sent[0]!.headers.Authorization).toBeUndefined();
    expect(sent[1]!.headers.Authorization).toBe('Bearer abc.def');
  });

  it('leaves out a stored token that no header can carry, so the request reaches the server', async () => {
    const { fetch, sent } = recordingFetch(() => new Response('{}'));
    await client(fetch, 'abc\ndef').api.request({ method: 'GET', path: '/courses' });
    await client(fetch, 'abc\u0100').api.request({ method: 'GET', path: '/courses' });
    expect(sent.map((entry) => entry.headers.Authorization)).toEqual([undefined, undefined]);
  });

  it('reads the token afresh for every request', async () => {
    const { fetch, sent } = recordingFetch(() => new Response('{}'));
    let token: string | null = 'first';
    const api = new ApiClient({ baseUrl: BASE, timeLimitMs: 30_000, readToken: async () => token, onUnauthorized: async () => {}, fetch });
    await api.request({ method: 'GET', path: '/courses' });
    token = 'second';
    await api.request({ method: 'GET', path: '/courses' });
    token = null;
    await api.request({ method: 'GET', path: '/courses' });
    expect(sent.map((entry) => entry.headers.Authorization)).toEqual(['Bearer first', 'Bearer second', undefined]);
  });

  it('writes a body as JSON text with "Content-Type: application/json", texts unchanged', async () => {
    const { fetch, sent } = recordingFetch(() => new Response('{"jwt":"x"}'));
    await client(fetch).api.request({ method: 'POST', path: '/auth/local', body: { identifier: ' a@b ', password: '' } });
    expect(sent[0]!.init.method).toBe('POST');
    expect(sent[0]!.headers['Content-Type']).toBe('application/json');
    expect(sent[0]!.init.body).toBe('{"identifier":" a@b ","password":""}');
  });

  it.each([
    ['JSON', 200, '{"data":[1]}', { data: [1] }],
    ['HTML with status 200', 200, '<!doctype html><title>Sign in</title>', '<!doctype html><title>Sign in</title>'],
    ['an empty body with 204', 204, '', ''],
    ['cut-off JSON with 299', 299, '{"data": [', '{"data": ['],
  ])('a reply of %s is a payload (status %i)', async (_case, status, text, body) => {
    const { fetch } = recordingFetch(() => new Response(status === 204 ? null : text, { status }));
    await expect(client(fetch).api.request({ method: 'GET', path: '/courses' })).resolves.toEqual(body);
  });
  it('a long reply is read in steps into the same payload; a long one that is not JSON stays text', async () => {
    const bundle = { data: { course: { id: '90' }, answers: Array.from({ length: 30_000 }, (_, index) => ({ id: `a${index}`, text: 'choice [,]' })) } };
    const text = JSON.stringify(bundle);
    expect(text.length).toBeGreaterThan(LARGE_REPLY_CHARS);
    const cut = text.slice(0, -2);
    const { fetch } = recordingFetch((sent) => new Response(sent.url.endsWith('/cut') ? cut : text));
    const { api } = client(fetch);
    await expect(api.request({ method: 'GET', path: '/whole' })).resolves.toEqual(bundle);
    await expect(api.request({ method: 'GET', path: '/cut' })).resolves.toBe(cut);
  });
});

describe('ApiClient failures', () => {
  it.each([199, 300, 304, 400, 403, 404, 500, 503])('status %i fails with its status and leaves the session alone', async (status) => {
    // 1xx and 304 cannot be built as a Response: stand in with a plain object.
    const fake = { status, text: async () => 'ignored' } as Response;
    const { fetch } = recordingFetch(() => fake);
    const { api, onUnauthorized } = client(fetch, 'tok');
    const error = await api.request({ method: 'GET', path: '/courses' }).catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(ApiError);
    expect((error as ApiError).message).toBe(`Request failed with status code ${status}`);
    expect((error as ApiError).status).toBe(status);
    expect(onUnauthorized).not.toHaveBeenCalled();
  });

  it('a 401 ends the session first and then fails with the 401 itself', async () => {
    const order: string[] = [];
    const { fetch } = recordingFetch(() => new Response('{"error":"no"}', { status: 401 }));
    const { api } = client(fetch, 'tok', vi.fn(async () => void order.push('session ended')));
    const outcome = api.request({ method: 'POST', path: '/auth/local', body: {} }).catch((error: ApiError) => {
      order.push(`failed: ${error.message}`);
      return error;
    });
    expect(((await outcome) as ApiError).status).toBe(401);
    expect(order).toEqual(['session ended', 'failed: Request failed with status code 401']);
  });

  it('a 401 still fails with the 401 when ending the session goes wrong', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { fetch } = recordingFetch(() => new Response('', { status: 401 }));
    const { api } = client(fetch, 'tok', vi.fn(async () => Promise.reject(new Error('storage gone'))));
    await expect(api.request({ method: 'GET', path: '/courses' })).rejects.toThrow('Request failed with status code 401');
    expect(logged).toHaveBeenCalled();
    logged.mockRestore();
  });

  it.each([
    ['a refused connection', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['a failed certificate', () => Promise.reject(new TypeError('Load failed'))],
    [
      'a connection lost inside the body',
      () =>
        new Response(
          new ReadableStream({
            start(controller) {
              controller.enqueue(new TextEncoder().encode('{"data":'));
              controller.error(new TypeError('network error'));
            },
          }),
        ),
    ],
  ])('%s is a "Network Error"', async (_case, reply) => {
    const { fetch } = recordingFetch(reply as () => Promise<Response>);
    const { api, onUnauthorized } = client(fetch);
    const error = (await api.request({ method: 'GET', path: '/courses' }).catch((caught: unknown) => caught)) as ApiError;
    expect(error).toBeInstanceOf(ApiError);
    expect(error.message).toBe('Network Error');
    expect(error.status).toBeUndefined();
    expect(onUnauthorized).not.toHaveBeenCalled();
  });

  it('no reply within 30,000 ms fails with the time-limit message, not a moment earlier', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { fetch } = recordingFetch(({ init }) => abortable(init.signal));
    let settled: unknown = 'pending';
    const call = client(fetch).api.request({ method: 'GET', path: '/courses' });
    call.then(
      (value) => (settled = value),
      (error: Error) => (settled = error.message),
    );
    await vi.advanceTimersByTimeAsync(29_999);
    expect(settled).toBe('pending');
    await vi.advanceTimersByTimeAsync(1);
    expect(settled).toBe('timeout of 30000ms exceeded');
  });

  it('the time limit also covers a body that stops arriving after the headers', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { fetch } = recordingFetch(
      ({ init }) =>
        new Response(
          new ReadableStream({
            start(controller) {
              controller.enqueue(new TextEncoder().encode('[{"id":'));
              init.signal?.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')));
            },
          }),
        ),
    );
    const call = client(fetch).api.request({ method: 'GET', path: '/courses' });
    const outcome = call.catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(await outcome).toBe('timeout of 30000ms exceeded');
  });

  it('a reply in time leaves no timer behind', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { fetch } = recordingFetch(() => new Response('[]'));
    await client(fetch).api.request({ method: 'GET', path: '/courses' });
    expect(vi.getTimerCount()).toBe(0);
  });
});
