import { describe, expect, it, vi } from 'vitest';
import { ApiClient, type FetchFunction } from './api-client';
import { courseBundlePath, fetchCourseBundle, fetchCourses, signIn, uploadAssessmentResults, uploadProgress } from './server-calls';
import type { AssessmentResult, ProgressRecord } from '../store/schema';

const BASE = 'https://content.test/documents/api';

function serverAnswering(text: string, status = 200) {
  const sent: { url: string; method: string | undefined; body: unknown }[] = [];
  const fetch: FetchFunction = async (url, init) => {
    sent.push({ url, method: init.method, body: init.body === undefined ? undefined : JSON.parse(init.body as string) });
    return new Response(text, { status });
  };
  const client = new ApiClient({ baseUrl: BASE, timeLimitMs: 30_000, readToken: async () => 't', onUnauthorized: async () => {}, fetch });
  return { client, sent };
}

describe('fetchCourses', () => {
  it.each([
    ['a bare array', '[{"id":"7"}]', [{ id: '7' }]],
    ['an envelope', '{"data":[{"id":"7"}],"meta":{}}', [{ id: '7' }]],
    ['a null envelope: the whole object', '{"data":null}', { data: null }],
    ['an HTML page', '<html>login</html>', '<html>login</html>'],
  ])('against %s', async (_case, reply, payload) => {
    const { client, sent } = serverAnswering(reply);
    expect(await fetchCourses(client)).toEqual(payload);
    expect(sent).toEqual([{ url: `${BASE}/courses`, method: 'GET', body: undefined }]);
  });
});

describe('fetchCourseBundle', () => {
  it('asks for /courses/<id> with populate=deep and unwraps the bundle', async () => {
    const bundle = { course: { id: 'c7' }, lessons: [], questions: [], answers: [] };
    const { client, sent } = serverAnswering(JSON.stringify({ data: bundle }));
    expect(await fetchCourseBundle('c7', client)).toEqual(bundle);
    expect(sent[0]).toEqual({ url: `${BASE}/courses/c7?populate=deep`, method: 'GET', body: undefined });
  });

  it.each([
    ['c7', '/courses/c7'],
    ['12', '/courses/12'],
    ['A-b_c.d~e', '/courses/A-b_c.d~e'],
    // Outside input must not reach another path or add a query.
    ['../../auth/local', '/courses/..%2F..%2Fauth%2Flocal'],
    ['7?populate=none#x', '/courses/7%3Fpopulate%3Dnone%23x'],
    ['a b/c', '/courses/a%20b%2Fc'],
    ['été', '/courses/%C3%A9t%C3%A9'],
  ])('the id %j goes in one path segment: %s', async (id, path) => {
    expect(courseBundlePath(id)).toBe(path);
    const { client, sent } = serverAnswering('{}');
    await fetchCourseBundle(id, client);
    const url = new URL(sent[0]!.url);
    expect(url.pathname).toBe(`/documents/api${path}`);
    expect(url.search).toBe('?populate=deep');
  });

  it.each(['', '.', '..'])('refuses the id %j, which would name another path, without asking the server', async (id) => {
    const { client, sent } = serverAnswering('{}');
    await expect(fetchCourseBundle(id, client)).rejects.toThrow('cannot be asked for');
    expect(sent).toEqual([]);
  });
});

describe('signIn', () => {
  it('posts the texts as typed to /auth/local and yields the token', async () => {
    const { client, sent } = serverAnswering('{"jwt":"j","token":"t","user":{}}');
    expect(await signIn(' Me@X.test ', ' pw ', client)).toEqual({ token: 'j', account: 'me@x.test' });
    expect(sent).toEqual([{ url: `${BASE}/auth/local`, method: 'POST', body: { identifier: ' Me@X.test ', password: ' pw ' } }]);
  });

  it.each([
    ['only "token"', '{"token":"t"}', 't'],
    ['"jwt" null', '{"jwt":null,"token":"t"}', 't'],
  ])('yields the token of a reply with %s', async (_case, reply, token) => {
    expect((await signIn('a', 'b', serverAnswering(reply).client)).token).toBe(token);
  });

  // A session cannot start without a token, so these count as a failed sign-in.
  it.each([
    ['no token member', '{"user":{"id":1}}'],
    ['an empty "jwt"', '{"jwt":"","token":"t"}'],
    ['an HTML page', '<html>Sign in</html>'],
    ['an empty body', ''],
  ])('fails for a successful reply carrying %s', async (_case, reply) => {
    await expect(signIn('a', 'b', serverAnswering(reply).client)).rejects.toThrow('the sign-in reply carried no session token');
  });

  // Each would be stored and then fail every request before it is sent, or be sent changed.
  it.each([
    ['a line feed', 'abc\ndef'],
    ['a carriage return', 'abc\rdef'],
    ['a NUL', 'abc\u0000def'],
    ['a tab', 'abc\tdef'],
    ['another control character', 'abc\u0001def'],
    ['DEL', 'abc\u007fdef'],
    ['a C1 control character', 'abc\u0085def'],
    ['a character above U+00FF', 'abc\u0100def'],
    ['an emoji', 'abc\u{1F511}'],
    ['a leading space', ' abc'],
    ['a trailing space', 'abc '],
    ['a trailing line break', 'abc\r\n'],
    ['a leading non-breaking space', '\u00a0abc'],
    ['only a space', ' '],
  ])('fails for a token with %s', async (_case, token) => {
    await expect(signIn('a', 'b', serverAnswering(JSON.stringify({ jwt: token })).client)).rejects.toThrow('cannot be sent in a header');
  });

  it.each([
    ['a signed token', 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI3In0.c2lnbmF0dXJl'],
    ['one character', 'x'],
    ['an inner space', 'abc def'],
    ['Latin-1 letters', 'caf\u00e9\u00ff'],
    ['every printable ASCII character', Array.from({ length: 0x5e }, (_, i) => String.fromCharCode(0x21 + i)).join('')],
  ])('yields a token made of %s', async (_case, token) => {
    expect((await signIn('a', 'b', serverAnswering(JSON.stringify({ jwt: token })).client)).token).toBe(token);
  });

  it('names the account by the reply\'s user when there is one, otherwise by the email', async () => {
    expect((await signIn('Me@x.test', 'pw', serverAnswering('{"jwt":"j","user":{"id":7}}').client)).account).toBe('7');
  });

  it('fails with the status message for refused credentials', async () => {
    await expect(signIn('a', 'b', serverAnswering('{"error":{}}', 400).client)).rejects.toThrow('Request failed with status code 400');
  });
});

// A wrong password is not an expired session: only a call made with a session ends it on a 401.
describe('a 401 reply', () => {
  const record = { owner: '1', courseId: '7', lessonId: 'l1', subject: '', topic: 'Cells', completionPercent: 100, score: 100, completedAt: 1, synced: 0, id: 3 } as const;
  it.each([
    ['signIn', (client: ApiClient) => signIn('me@x.test', 'wrong', client), false],
    ['fetchCourses', (client: ApiClient) => fetchCourses(client), true],
    ['fetchCourseBundle', (client: ApiClient) => fetchCourseBundle('7', client), true],
    ['uploadProgress', (client: ApiClient) => uploadProgress([record], client), true],
    ['uploadAssessmentResults', (client: ApiClient) => uploadAssessmentResults([], client), true],
  ])('to %s fails with the status message; ends the session: %s', async (_call, call, endsSession) => {
    const onUnauthorized = vi.fn(async () => {});
    const fetch: FetchFunction = async () => new Response('{"error":{}}', { status: 401 });
    const client = new ApiClient({ baseUrl: BASE, timeLimitMs: 30_000, readToken: async () => 't', onUnauthorized, fetch });
    await expect(call(client)).rejects.toThrow('Request failed with status code 401');
    expect(onUnauthorized).toHaveBeenCalledTimes(endsSession ? 1 : 0);
  });
});

describe('uploads', () => {
  const record: ProgressRecord = {
    owner: '1',
    courseId: '7', lessonId: 'l1', subject: '', topic: 'Cells', completionPercent: 100, score: 100, completedAt: 1_700_000_000_000, synced: 0, id: 3,
  };
  const result: AssessmentResult = {
    owner: '1',
    courseId: '7', assessmentId: '7-1700000000000', answers: [{ questionId: 'q1', answerId: '', correct: false }], score: 0, completedAt: 1_700_000_000_000, synced: 0, id: 1,
  };

  // Exactly the members the upload bodies list; the owner stays on this computer.
  it('sends the progress records under "progress" to /progress/bulk with every member but the owner', async () => {
    const { client, sent } = serverAnswering('{"data":{"received":1}}');
    await expect(uploadProgress([record], client)).resolves.toBeUndefined();
    const { owner: _owner, ...members } = record;
    expect(sent).toEqual([{ url: `${BASE}/progress/bulk`, method: 'POST', body: { progress: [members] } }]);
    expect(Object.keys(members).sort()).toEqual(['completedAt', 'completionPercent', 'courseId', 'id', 'lessonId', 'score', 'subject', 'synced', 'topic']);
    expect(record.owner).toBe('1');
  });

  it('sends the assessment results under "results" to /assessments/bulk with every member but the owner', async () => {
    const { client, sent } = serverAnswering('not read');
    await uploadAssessmentResults([result], client);
    const { owner: _owner, ...members } = result;
    expect(sent).toEqual([{ url: `${BASE}/assessments/bulk`, method: 'POST', body: { results: [members] } }]);
    expect(Object.keys(members).sort()).toEqual(['answers', 'assessmentId', 'completedAt', 'courseId', 'id', 'score', 'synced']);
  });

  it('fails when the server refuses', async () => {
    await expect(uploadProgress([record], serverAnswering('', 500).client)).rejects.toThrow('Request failed with status code 500');
  });
});
