import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { RunningApp } from './harness.mjs';
import { webViewCases as sharedCases } from './support/web-view-cases.mjs';

let app;
before(async () => {
  app = await RunningApp.launch();
});
after(async () => {
  await app?.end();
});

test('the private origin answers many requests at once with their headers intact', async () => {
  const answers = await app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const bundle = document.querySelector('script[type="module"]').getAttribute('src');
    const paths = ['/', '/courses/abc', '/login', '/manifest.json', bundle];
    const describe = async (path) => {
      const response = await fetch(path);
      const body = await response.text();
      return {
        path,
        status: response.status,
        type: response.headers.get('content-type'),
        policy: response.headers.get('content-security-policy'),
        length: body.length,
      };
    };
    // Forty requests in flight together, to the host document and the bundle alike.
    const many = Array.from({ length: 40 }, (_, i) => paths[i % paths.length]);
    Promise.all(many.map(describe)).then((all) => done({ bundle, all }), (error) => done({ error: String(error) }));
  `);
  assert.equal(answers.error, undefined, answers.error);
  assert.equal(answers.all.length, 40);
  const byPath = new Map();
  for (const answer of answers.all) {
    const first = byPath.get(answer.path);
    if (first) assert.deepEqual(answer, first, `every answer for ${answer.path} is the same`);
    else byPath.set(answer.path, answer);
  }
  for (const path of ['/', '/courses/abc', '/login']) {
    const answer = byPath.get(path);
    assert.equal(answer.status, 200);
    assert.equal(answer.type, 'text/html');
    assert.match(answer.policy, /script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='/);
  }
  assert.deepEqual([byPath.get('/manifest.json').status, byPath.get('/manifest.json').type], [200, 'application/json']);
  const bundle = byPath.get(answers.bundle);
  assert.deepEqual([bundle.status, bundle.type, bundle.policy], [200, 'text/javascript', null]);
  assert.ok(bundle.length > 1000);
});

test('the private origin answers the shared request table with its types and headers', async () => {
  const answers = await app.session.executeAsync(
    `
    const done = arguments[arguments.length - 1];
    const rows = arguments[0];
    const bundle = document.querySelector('script[type="module"]').getAttribute('src');
    Promise.all(rows.map(async (row) => {
      const path = row.path.replace('{bundle}', bundle);
      const response = await fetch(path);
      const body = await response.text();
      return {
        path,
        status: response.status,
        type: response.headers.get('content-type'),
        allowOrigin: response.headers.get('access-control-allow-origin'),
        policy: response.headers.get('content-security-policy'),
        length: body.length,
      };
    })).then((all) => done({ all, origin: location.origin }), (error) => done({ error: String(error) }));
  `,
    [sharedCases.requests],
  );
  assert.equal(answers.error, undefined, answers.error);
  sharedCases.requests.forEach((row, index) => {
    const answer = answers.all[index];
    assert.equal(answer.status, row.status, answer.path);
    assert.equal(answer.type, row.contentType, answer.path);
    assert.equal(answer.allowOrigin, answers.origin, answer.path);
    if (row.policy) assert.match(answer.policy, /script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='/, answer.path);
    else assert.equal(answer.policy, null, answer.path);
    assert.ok(answer.length > 0, answer.path);
  });
});
