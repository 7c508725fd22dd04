import { describe, expect, it } from 'vitest';
import { demo, useTestServer } from './fixture';

const API = '/documents/api';
const APP_ORIGIN = 'quillorn://app.localhost';

describe('content server API', () => {
  const t = useTestServer();

  describe('sign-in', () => {
    it('answers a fresh random token and the user for the demo account', async () => {
      const first = await t.client.request('POST', `${API}/auth/local`, { body: { identifier: demo.email, password: demo.password } });
      const second = await t.client.request('POST', `${API}/auth/local`, { body: { identifier: demo.email.toUpperCase(), password: demo.password } });
      expect(first.status).toBe(200);
      expect(second.status).toBe(200);
      const a = JSON.parse(first.text);
      const b = JSON.parse(second.text);
      expect(a.jwt).toMatch(/^[A-Za-z0-9_-]{40,}$/);
      expect(b.jwt).not.toBe(a.jwt);
      expect(a.user).toEqual({ id: 1, username: 'student', email: demo.email, provider: 'local', confirmed: true, blocked: false });
      expect(a).not.toHaveProperty('user.passwordHash');

      for (const token of [a.jwt, b.jwt]) {
        const list = await t.client.request('GET', `${API}/courses`, { headers: { Authorization: `Bearer ${token}` } });
        expect(list.status).toBe(200);
      }
    });

    it.each([
      ['a wrong password', { identifier: demo.email, password: 'wrong' }],
      ['an unknown email', { identifier: 'nobody@quillorn.test', password: demo.password }],
      ['spaces around the email', { identifier: ` ${demo.email} `, password: demo.password }],
      ['the password with a trailing space', { identifier: demo.email, password: `${demo.password} ` }],
      ['empty texts', { identifier: '', password: '' }],
      ['a missing password', { identifier: demo.email }],
      ['a password that is not a text', { identifier: demo.email, password: 42 }],
      ['a body that is not JSON', 'identifier=student'],
      ['no body at all', undefined],
    ])('refuses %s with 400 and a JSON error, issuing no token', async (_case, body) => {
      const sessionsBefore = t.server.state.sessions.size;
      const reply = await t.client.request('POST', `${API}/auth/local`, body === undefined ? {} : { body });
      expect(reply.status).toBe(400);
      expect(reply.headers['content-type']).toMatch(/^application\/json/);
      const parsed = JSON.parse(reply.text);
      expect(parsed).toMatchObject({ data: null, error: { status: 400, name: 'ValidationError' } });
      expect(parsed).not.toHaveProperty('jwt');
      expect(t.server.state.sessions.size).toBe(sessionsBefore);
    });
  });

  describe('calls that need a session', () => {
    const protectedCalls: Array<[string, string, unknown]> = [
      ['GET', `${API}/courses`, undefined],
      ['GET', `${API}/courses/7?populate=deep`, undefined],
      ['POST', `${API}/progress/bulk`, { progress: [] }],
      ['POST', `${API}/assessments/bulk`, { results: [] }],
    ];
    const badAuthorizations: Array<[string, Record<string, string>]> = [
      ['no Authorization header', {}],
      ['an unknown token', { Authorization: 'Bearer not-a-token-this-server-issued' }],
      ['an empty bearer', { Authorization: 'Bearer ' }],
      ['another scheme', { Authorization: 'Basic c3R1ZGVudDpwdw==' }],
    ];

    it.each(protectedCalls)('%s %s answers 401 for every unusable Authorization', async (method, path, body) => {
      for (const [, headers] of badAuthorizations) {
        const reply = await t.client.request(method, path, { headers: { ...headers, Origin: APP_ORIGIN }, ...(body === undefined ? {} : { body }) });
        expect(reply.status).toBe(401);
        expect(JSON.parse(reply.text)).toMatchObject({ data: null, error: { status: 401 } });
        // Without CORS headers on the 401 a browser would report a network failure instead.
        expect(reply.headers['access-control-allow-origin']).toBe(APP_ORIGIN);
      }
    });

    it('stops accepting a token once sessions are revoked, and a bare token without "Bearer "', async () => {
      const token = await t.signIn();
      expect((await t.client.request('GET', `${API}/courses`, { headers: { Authorization: token } })).status).toBe(401);
      expect((await t.client.request('GET', `${API}/courses`, { headers: { Authorization: `Bearer ${token}` } })).status).toBe(200);
      await t.client.revokeSessions();
      expect((await t.client.request('GET', `${API}/courses`, { headers: { Authorization: `Bearer ${token}` } })).status).toBe(401);
    });
  });

  describe('courses', () => {
    it('lists the assigned courses wrapped in "data", in the server order, with absolute cover addresses', async () => {
      const token = await t.signIn();
      const reply = await t.client.request('GET', `${API}/courses`, { headers: { Authorization: `Bearer ${token}` } });
      const body = JSON.parse(reply.text);
      expect(Object.keys(body)).toEqual(['data']);
      expect(body.data.map((course: { id: string }) => course.id)).toEqual(['7', '12', '3', '21']);
      for (const course of body.data) {
        expect(typeof course.id).toBe('string');
        expect(typeof course.title).toBe('string');
        expect(typeof course.subject).toBe('string');
        expect(['string', 'number']).toContain(typeof course.grade);
      }
      const withCovers = body.data.filter((course: { thumbnailUrl?: string }) => course.thumbnailUrl);
      expect(withCovers.length).toBeGreaterThan(0);
      for (const course of withCovers) {
        expect(course.thumbnailUrl.startsWith(`${t.server.origin}/uploads/thumbnails/`)).toBe(true);
        // Covers are loaded by a plain image element, so they need no token.
        const image = await t.client.request('GET', new URL(course.thumbnailUrl).pathname);
        expect(image.status).toBe(200);
        expect(image.headers['content-type']).toBe('image/svg+xml');
        expect(image.text).toContain('<svg');
      }
    });

    it('answers the course bundle wrapped in "data" with lessons, questions and answer choices', async () => {
      const token = await t.signIn();
      const reply = await t.client.request('GET', `${API}/courses/3?populate=deep`, { headers: { Authorization: `Bearer ${token}` } });
      expect(reply.status).toBe(200);
      const { data } = JSON.parse(reply.text);
      expect(Object.keys(data).sort()).toEqual(['answers', 'course', 'lessons', 'questions']);
      expect(data.course.id).toBe('3');
      expect(data.lessons.length).toBeGreaterThan(0);
      expect(data.lessons.every((lesson: { courseId: string }) => lesson.courseId === '3')).toBe(true);
      const questionIds = new Set(data.questions.map((question: { id: string }) => question.id));
      expect(data.answers.every((answer: { questionId: string; isCorrect: unknown }) => questionIds.has(answer.questionId) && typeof answer.isCorrect === 'boolean')).toBe(true);
      expect(data.answers.filter((answer: { isCorrect: boolean }) => answer.isCorrect)).toHaveLength(questionIds.size);
    });

    it('answers only the course without populate=deep, and 404 for a course the account does not have', async () => {
      const auth = { Authorization: `Bearer ${await t.signIn()}` };
      const shallow = JSON.parse((await t.client.request('GET', `${API}/courses/7`, { headers: auth })).text);
      expect(Object.keys(shallow.data)).toEqual(['course']);
      for (const path of [`${API}/courses/999?populate=deep`, `${API}/courses/%E0%A4%A?populate=deep`, `${API}/courses/?populate=deep`]) {
        expect((await t.client.request('GET', path, { headers: auth })).status).toBe(404);
      }
    });

    it('refuses a body over 1 MiB with 413', async () => {
      const reply = await t.client.request('POST', `${API}/auth/local`, { headers: { Origin: APP_ORIGIN }, body: { identifier: 'x'.repeat(1024 * 1024), password: '' } });
      expect(reply.status).toBe(413);
      expect(reply.headers['access-control-allow-origin']).toBe(APP_ORIGIN);
    });

    it('answers 405 for a wrong method and 404 outside the API', async () => {
      const auth = { Authorization: `Bearer ${await t.signIn()}` };
      const wrong = await t.client.request('POST', `${API}/courses`, { headers: auth, body: {} });
      expect(wrong.status).toBe(405);
      expect(wrong.headers.allow).toBe('GET');
      expect((await t.client.request('GET', `${API}/lessons`, { headers: auth })).status).toBe(404);
    });
  });

  describe('uploads', () => {
    const progressRecord = { courseId: '7', lessonId: '701', subject: '', topic: 'What a Fraction Means', completionPercent: 100, score: 100, completedAt: 1_700_000_000_000, synced: 0, id: 1 };
    const assessmentResult = {
      courseId: '7',
      assessmentId: '7-1700000000000',
      answers: [{ questionId: '7-q1', answerId: '7-q1-a', correct: true }, { questionId: '7-q2', answerId: '', correct: false }],
      score: 50,
      completedAt: 1_700_000_000_000,
      synced: 0,
      id: 1,
    };

    it('records both uploads exactly as sent, batch by batch, for the signed-in account', async () => {
      const auth = { Authorization: `Bearer ${await t.signIn()}` };
      const progress = await t.client.request('POST', `${API}/progress/bulk`, { headers: auth, body: { progress: [progressRecord, { ...progressRecord, id: 2, lessonId: 'assessment', topic: 'Assessment', score: 50 }] } });
      const results = await t.client.request('POST', `${API}/assessments/bulk`, { headers: auth, body: { results: [assessmentResult] } });
      expect([progress.status, results.status]).toEqual([200, 200]);
      expect(JSON.parse(progress.text)).toEqual({ data: { received: 2 } });

      const uploads = await t.client.uploads();
      expect(uploads.progress).toHaveLength(1);
      expect(uploads.progress[0]).toMatchObject({ accountId: 1, records: [progressRecord, { id: 2, lessonId: 'assessment' }] });
      expect(uploads.assessments).toEqual([expect.objectContaining({ accountId: 1, records: [assessmentResult] })]);
    });

    it.each([
      ['progress', { results: [] }],
      ['progress', { progress: 'all of it' }],
      ['progress', { progress: [1, 2] }],
      ['assessments', { progress: [] }],
      ['assessments', [{ id: 1 }]],
      ['assessments', 'not json'],
    ])('refuses a %s upload shaped %j with 400 and keeps nothing', async (kind, body) => {
      const auth = { Authorization: `Bearer ${await t.signIn()}` };
      const reply = await t.client.request('POST', `${API}/${kind}/bulk`, { headers: auth, body });
      expect(reply.status).toBe(400);
      expect(await t.client.uploads()).toEqual({ progress: [], assessments: [] });
    });
  });

  describe('CORS', () => {
    it.each(['quillorn://app.localhost', 'http://quillorn.localhost:4173', 'http://quillorn.localhost:39999', 'http://quillorn.localhost'])(
      'lets %s send the authorization header with GET and POST',
      async (origin) => {
        const preflight = await t.client.request('OPTIONS', `${API}/courses`, {
          headers: { Origin: origin, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'authorization' },
        });
        expect(preflight.status).toBe(204);
        expect(preflight.headers['access-control-allow-origin']).toBe(origin);
        expect(preflight.headers['access-control-allow-methods']).toBe('GET, POST');
        expect(String(preflight.headers['access-control-allow-headers']).split(', ')).toEqual(expect.arrayContaining(['authorization', 'content-type']));

        const reply = await t.client.request('POST', `${API}/auth/local`, { headers: { Origin: origin }, body: { identifier: demo.email, password: demo.password } });
        expect(reply.status).toBe(200);
        expect(reply.headers['access-control-allow-origin']).toBe(origin);
        expect(reply.headers.vary).toBe('Origin');
      },
    );

    it.each(['https://quillorn.localhost:4173', 'http://evil.localhost:4173', 'http://quillorn.localhost.evil.test', 'quillorn://other.localhost', 'null'])(
      'gives %s no access',
      async (origin) => {
        const preflight = await t.client.request('OPTIONS', `${API}/courses`, {
          headers: { Origin: origin, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'authorization' },
        });
        expect(preflight.status).toBe(403);
        expect(preflight.headers).not.toHaveProperty('access-control-allow-origin');
        const reply = await t.client.request('POST', `${API}/auth/local`, { headers: { Origin: origin }, body: { identifier: demo.email, password: demo.password } });
        expect(reply.headers).not.toHaveProperty('access-control-allow-origin');
      },
    );
  });

  it('checks its certificate as valid for localhost as well as 127.0.0.1', async () => {
    const { ContentServerClient } = await import('../control-client');
    const byName = new ContentServerClient(t.server.origin, t.server.certPem);
    expect(t.server.origin).toBe(`https://localhost:${t.server.port}`);
    expect((await byName.request('GET', `${API}/courses`)).status).toBe(401);
    const otherCertificate = new ContentServerClient(t.server.origin, (await import('../self-signed-certificate')).createSelfSignedCertificate({ names: ['localhost'], validDays: 1 }).certPem);
    await expect(otherCertificate.request('GET', `${API}/courses`)).rejects.toThrow(/self[- ]signed|certificate/i);
  });
});
