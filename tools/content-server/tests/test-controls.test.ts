import { describe, expect, it } from 'vitest';
import { MALFORMED_JSON } from '../forced-replies';
import { useTestServer } from './fixture';

const API = '/documents/api';
const APP_ORIGIN = 'quillorn://app.localhost';

describe('test controls', () => {
  const t = useTestServer();

  async function listCourses(extra: { timeoutMs?: number } = {}) {
    const token = await t.signIn();
    return t.client.request('GET', `${API}/courses`, { headers: { Authorization: `Bearer ${token}`, Origin: APP_ORIGIN }, ...extra });
  }

  describe('forced replies', () => {
    it.each([
      ['a status alone', { status: 500 }, 500, /^application\/json/, (text: string) => expect(JSON.parse(text)).toMatchObject({ data: null, error: { status: 500 } })],
      ['a 403', { status: 403 }, 403, /^application\/json/, (text: string) => expect(JSON.parse(text).error.status).toBe(403)],
      ['an HTML page', { reply: 'html' }, 200, /^text\/html/, (text: string) => expect(text).toMatch(/^<!DOCTYPE html>/)],
      ['an HTML page with 502', { reply: 'html', status: 502 }, 502, /^text\/html/, (text: string) => expect(text).toContain('<html')],
      ['plain text', { reply: 'text' }, 200, /^text\/plain/, (text: string) => expect(() => JSON.parse(text)).toThrow()],
      ['malformed JSON', { reply: 'malformed-json' }, 200, /^application\/json/, (text: string) => {
        expect(text).toBe(MALFORMED_JSON);
        expect(() => JSON.parse(text)).toThrow();
      }],
      ['an empty body', { reply: 'empty' }, 200, undefined, (text: string) => expect(text).toBe('')],
      ['given JSON', { json: { data: [{ title: 'no id' }] } }, 200, /^application\/json/, (text: string) => expect(JSON.parse(text)).toEqual({ data: [{ title: 'no id' }] })],
      ['given JSON null with 201', { json: null, status: 201 }, 201, /^application\/json/, (text: string) => expect(text).toBe('null')],
    ] as const)('answer %s, with CORS headers, until cleared', async (_case, behaviour, status, contentType, checkBody) => {
      await t.client.setRoute('courses', behaviour);
      for (let attempt = 0; attempt < 2; attempt++) {
        const reply = await listCourses();
        expect(reply.status).toBe(status);
        if (contentType) expect(reply.headers['content-type']).toMatch(contentType);
        else expect(reply.headers).not.toHaveProperty('content-type');
        expect(reply.headers['access-control-allow-origin']).toBe(APP_ORIGIN);
        checkBody(reply.text);
      }
      await t.client.clearRoute('courses');
      expect(JSON.parse((await listCourses()).text).data).toHaveLength(4);
    });

    it('replaces the answer even without a session, and leaves other routes alone', async () => {
      await t.client.setRoute('courses', { reply: 'html' });
      const anonymous = await t.client.request('GET', `${API}/courses`);
      expect(anonymous.status).toBe(200);
      expect(anonymous.headers['content-type']).toMatch(/^text\/html/);
      expect((await t.client.request('GET', `${API}/courses/7?populate=deep`)).status).toBe(401);
    });

    it('a 2xx status alone keeps the normal body', async () => {
      await t.client.setRoute('courses', { status: 203 });
      const reply = await listCourses();
      expect(reply.status).toBe(203);
      expect(JSON.parse(reply.text).data).toHaveLength(4);
    });

    it('a forced 401 on sign-in stands in for a server that rejects the login outright', async () => {
      await t.client.setRoute('auth', { status: 401, times: 1 });
      await expect(t.signIn()).rejects.toThrow(/answered 401/);
      await expect(t.signIn()).resolves.toMatch(/^[A-Za-z0-9_-]+$/);
    });

    it('a counted behaviour lapses after its requests', async () => {
      await t.client.setRoute('courses', { status: 500, times: 2 });
      const statuses = [];
      for (let attempt = 0; attempt < 3; attempt++) statuses.push((await listCourses()).status);
      expect(statuses).toEqual([500, 500, 200]);
      expect(t.server.state.controls.snapshot()).toEqual({});
    });

    it('a forced failure of an upload records nothing', async () => {
      await t.client.setRoute('progress', { status: 500 });
      const token = await t.signIn();
      const reply = await t.client.request('POST', `${API}/progress/bulk`, { headers: { Authorization: `Bearer ${token}` }, body: { progress: [{ id: 1 }] } });
      expect(reply.status).toBe(500);
      expect((await t.client.uploads()).progress).toEqual([]);
    });
  });

  describe('timing and dropped connections', () => {
    it('holds the reply back for the delay', async () => {
      await t.client.setRoute('courses', { delayMs: 250 });
      const started = performance.now();
      const reply = await listCourses();
      expect(reply.status).toBe(200);
      expect(performance.now() - started).toBeGreaterThanOrEqual(245);
    });

    it('a long delay sends nothing; the server notices when the client gives up', async () => {
      await t.client.setRoute('courses', { delayMs: 60_000 });
      await expect(listCourses({ timeoutMs: 300 })).rejects.toThrow(/timed out/);
      await expect.poll(async () => (await t.client.requests('courses')).requests.at(-1)?.outcome).toBe('client-gone');
    });

    it('a body delay sends status and headers at once but withholds the body', async () => {
      await t.client.setRoute('courses', { bodyDelayMs: 60_000 });
      const token = await t.signIn();
      const { request } = await import('node:https');
      const outcome = await new Promise<{ status?: number; bodyBytes: number }>((resolve, reject) => {
        const outgoing = request(`https://127.0.0.1:${t.server.port}${API}/courses`, { headers: { Authorization: `Bearer ${token}` }, ca: t.server.certPem, agent: false }, (incoming) => {
          let bodyBytes = 0;
          incoming.on('data', (chunk: Buffer) => (bodyBytes += chunk.length));
          setTimeout(() => {
            resolve({ status: incoming.statusCode, bodyBytes });
            outgoing.destroy();
          }, 300);
        });
        outgoing.on('error', (error) => (error.message.includes('aborted') || error.message.includes('socket hang up') ? undefined : reject(error)));
        outgoing.end();
      });
      expect(outcome).toEqual({ status: 200, bodyBytes: 0 });
    });

    it('drops the connection without a reply', async () => {
      await t.client.setRoute('assessments', { reply: 'drop' });
      const token = await t.signIn();
      await expect(
        t.client.request('POST', `${API}/assessments/bulk`, { headers: { Authorization: `Bearer ${token}` }, body: { results: [] } }),
      ).rejects.toThrow(/socket hang up|ECONNRESET/);
      const logged = (await t.client.requests('assessments')).requests;
      expect(logged.map((entry) => entry.outcome)).toEqual(['dropped']);
      expect((await t.client.uploads()).assessments).toEqual([]);
    });

    it('drops after a delay', async () => {
      await t.client.setRoute('courses', { reply: 'drop', delayMs: 100 });
      await expect(listCourses()).rejects.toThrow(/socket hang up|ECONNRESET/);
    });
  });

  describe('course list', () => {
    it('lists the chosen courses in the chosen order, and no others, until cleared', async () => {
      const token = await t.signIn();
      const auth = { Authorization: `Bearer ${token}` };
      const ids = async () => JSON.parse((await t.client.request('GET', `${API}/courses`, { headers: auth })).text).data.map((course: { id: string }) => course.id);

      await t.client.setCourseList(['21', '3']);
      expect(await ids()).toEqual(['21', '3']);
      // A course the server no longer lists is no longer served either.
      expect((await t.client.request('GET', `${API}/courses/7?populate=deep`, { headers: auth })).status).toBe(404);
      expect((await t.client.request('GET', `${API}/courses/3?populate=deep`, { headers: auth })).status).toBe(200);

      await t.client.setCourseList([]);
      expect(await ids()).toEqual([]);

      await t.client.clearCourseList();
      expect(await ids()).toEqual(['7', '12', '3', '21']);
    });

    it('refuses unknown course ids', async () => {
      const reply = await t.client.request('PUT', '/__control/course-list', { body: { courseIds: ['7', 'nope'] } });
      expect(reply.status).toBe(400);
      expect(JSON.parse(reply.text).error).toContain('nope');
    });
  });

  describe('request log', () => {
    it('counts requests per route, not preflights, and masks passwords', async () => {
      const token = await t.signIn();
      await t.client.request('OPTIONS', `${API}/courses`, { headers: { Origin: APP_ORIGIN, 'Access-Control-Request-Method': 'GET' } });
      for (let i = 0; i < 3; i++) await t.client.request('GET', `${API}/courses`, { headers: { Authorization: `Bearer ${token}`, Origin: APP_ORIGIN } });
      await t.client.request('POST', `${API}/auth/local`, { body: { identifier: ' someone ', password: '' } });

      const { requests, counts } = await t.client.requests();
      expect(counts).toEqual({ auth: 2, courses: 3 });
      expect(requests.filter((entry) => entry.preflight)).toEqual([expect.objectContaining({ method: 'OPTIONS', route: 'courses', outcome: 204 })]);
      const listCalls = requests.filter((entry) => entry.route === 'courses' && !entry.preflight);
      expect(listCalls.map((entry) => [entry.authorization, entry.origin, entry.outcome])).toEqual(Array(3).fill([`Bearer ${token}`, APP_ORIGIN, 200]));

      const signIns = requests.filter((entry) => entry.route === 'auth');
      expect(signIns.map((entry) => entry.body)).toEqual([
        { identifier: 'student@quillorn.test', password: '*'.repeat(16) },
        { identifier: ' someone ', password: '' },
      ]);
      expect(JSON.stringify(requests)).not.toContain('learn-offline');

      await t.client.clearRequests();
      expect(await t.client.requests()).toEqual({ requests: [], counts: {}, mediaCounts: {} });
    });
  });

  describe('control routes', () => {
    it('reset clears behaviours, the course list, the log and the uploads, but keeps sessions', async () => {
      const token = await t.signIn();
      await t.client.setRoute('course', { status: 500 });
      await t.client.setCourseList(['3']);
      await t.client.request('POST', `${API}/progress/bulk`, { headers: { Authorization: `Bearer ${token}` }, body: { progress: [{ id: 1 }] } });
      await t.client.reset();

      expect(await t.client.json('GET', '/__control/state')).toEqual({ routes: {}, courseList: null, media: {}, held: [], sessions: expect.any(Number) });
      expect(await t.client.uploads()).toEqual({ progress: [], assessments: [] });
      expect((await t.client.requests()).counts).toEqual({});
      expect((await t.client.request('GET', `${API}/courses/7?populate=deep`, { headers: { Authorization: `Bearer ${token}` } })).status).toBe(200);
    });

    it.each([
      [{ status: 302 }, /status/],
      [{ status: '500' }, /status/],
      [{ reply: 'slow' }, /reply must be one of/],
      [{ reply: 'html', json: {} }, /either reply or json/],
      [{ reply: 'drop', status: 500 }, /no status/],
      [{ delayMs: -1 }, /delayMs/],
      [{ bodyDelayMs: 1.5 }, /bodyDelayMs/],
      [{ times: 0 }, /times/],
      [{ delay: 100 }, /unknown member "delay"/],
      [[], /JSON object/],
    ])('refuses the behaviour %j', async (behaviour, message) => {
      const reply = await t.client.request('PUT', '/__control/routes/courses', { body: behaviour });
      expect(reply.status).toBe(400);
      expect(JSON.parse(reply.text).error).toMatch(message);
      expect(t.server.state.controls.snapshot()).toEqual({});
    });

    it('refuses unknown routes and controls', async () => {
      expect((await t.client.request('PUT', '/__control/routes/lessons', { body: { status: 500 } })).status).toBe(400);
      expect((await t.client.request('GET', '/__control/nothing')).status).toBe(404);
      expect((await t.client.request('GET', '/__control/requests?route=everything')).status).toBe(400);
    });

    it('refuses requests from browser pages, which always carry an Origin', async () => {
      for (const origin of [APP_ORIGIN, 'http://quillorn.localhost:4173', 'null']) {
        const reply = await t.client.request('POST', '/__control/reset', { headers: { Origin: origin } });
        expect(reply.status).toBe(403);
        expect(reply.headers).not.toHaveProperty('access-control-allow-origin');
      }
    });

    it('stop() ends promptly while a reply is held back', async () => {
      const { startContentServer } = await import('../server');
      const { ContentServerClient } = await import('../control-client');
      const other = await startContentServer({ port: 0, dataDir: new URL('.', `file://${t.server.certPath}`).pathname });
      const client = new ContentServerClient(`https://127.0.0.1:${other.port}`, other.certPem);
      await client.setRoute('courses', { delayMs: 600_000 });
      const pending = client.request('GET', `${API}/courses`).catch((error: Error) => error);
      await expect.poll(() => other.state.log.list('courses').length).toBe(1);
      await other.stop();
      expect(await pending).toBeInstanceOf(Error);
    });
  });
});

describe('a server started without controls', () => {
  const t = useTestServer({ controls: false });

  it('does not serve them', async () => {
    expect((await t.client.request('GET', '/__control/state')).status).toBe(404);
    expect((await t.client.request('POST', '/__control/reset')).status).toBe(404);
  });
});
