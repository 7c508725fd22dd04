import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { appOrigin, makeHome, RunningApp, waitFor } from './harness.mjs';
import { appWithTestServer, demoAccount, TestContentServer } from './test-content-server.mjs';

const SERVER_ORDER = ['Fractions and Decimals', 'Cells and Living Things', 'Early River Civilisations', 'Writing Clear Paragraphs'];

let server;
let app;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await app?.end();
  await server?.stop();
});

test('a first start: sign in against the content server and see its courses', async () => {
  app = await RunningApp.launch(makeHome(), { app: appWithTestServer });
  const { session } = app;
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/login`, { what: 'the sign-in page' });

  await session.sendKeys(await session.findElement('#email'), demoAccount.email);
  await session.sendKeys(await session.findElement('#password'), demoAccount.password);
  await session.click(await session.findElement('form button[type="submit"]'));

  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses`, { what: 'the course list after signing in' });
  const titles = await waitFor(
    async () => {
      const shown = await session.execute('return [...document.querySelectorAll("main a.course-card h3")].map((title) => title.textContent)');
      return shown.length === SERVER_ORDER.length ? shown : null;
    },
    { what: 'the course cards', timeoutMs: 15_000 },
  );
  assert.deepEqual(titles, SERVER_ORDER);
  assert.equal(await session.execute('return document.querySelector("main h2")?.textContent'), 'Available Courses');
  // The token is kept by the shell, never in the page's storage.
  assert.equal(await session.execute('return localStorage.getItem("auth_token")'), null);
  // Back does not return to the sign-in form: "/login" was replaced.
  assert.equal(await session.execute('return history.length'), 1);

  // The requests came from the app's own origin, the list with the issued token.
  const { requests } = await server.control('GET', '/__control/requests');
  // Cover images are plain image loads of their own; only the calls matter here.
  const sent = requests.filter((entry) => !entry.preflight && entry.route !== 'media');
  assert.deepEqual(sent.map((entry) => entry.route), ['auth', 'courses']);
  assert.ok(sent.every((entry) => entry.origin === appOrigin), JSON.stringify(sent.map((entry) => entry.origin)));
  assert.equal(sent[0].authorization, null);
  assert.match(sent[1].authorization, /^Bearer \S+$/);
  await app.screenshotWhenDrawn('sign-in-journey-course-list');

  assert.equal(await app.close(), 0);
  app = undefined;
});
