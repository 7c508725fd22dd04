import assert from 'node:assert/strict';
import { existsSync, lstatSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { appOrigin, makeHome, RunningApp, startSecretService, startSessionBus, useSessionBus, waitFor } from './harness.mjs';
import { appWithTestServer, demoAccount, TestContentServer } from './test-content-server.mjs';

const noSecretServiceWarning = /no secret service answered \(.*\); the session token is kept in ".*com\.quillorn\.app\/session-token", readable only by you/g;

let server;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await server?.stop();
});

function filesUnder(folder, found = []) {
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    const info = lstatSync(path);
    if (info.isDirectory()) filesUnder(path, found);
    else if (info.isFile()) found.push(path);
  }
  return found;
}

const dataFolder = (home) => join(home, 'data/com.quillorn.app');

function filesHolding(home, text) {
  return filesUnder(dataFolder(home)).filter((path) => readFileSync(path).includes(Buffer.from(text)));
}

async function landsOn(app, path) {
  await waitFor(async () => (await app.session.currentUrl()) === `${appOrigin}${path}`, { what: `the portal to show ${path}`, timeoutMs: 15_000 });
}

// Signs in and gives back the token the server issued, as the portal sent it with the
// first request after the sign-in (the course list). Requests of earlier tests are in the
// same log, so it waits for a new one.
async function signIn(app) {
  const { session } = app;
  await landsOn(app, '/login');
  const sentBefore = (await requestsWithToken()).length;
  await session.sendKeys(await session.findElement('#email'), demoAccount.email);
  await session.sendKeys(await session.findElement('#password'), demoAccount.password);
  await session.click(await session.findElement('form button[type="submit"]'));
  await landsOn(app, '/courses');
  await waitFor(async () => (await requestsWithToken()).length > sentBefore, { what: 'a request with the new token' });
  return issuedToken();
}

async function requestsWithToken() {
  const { requests } = await server.control('GET', '/__control/requests');
  return requests.filter((entry) => !entry.preflight && entry.authorization);
}

// The token the server issued, as the portal sent it with its last request.
async function issuedToken() {
  const sent = (await requestsWithToken()).at(-1);
  assert.ok(sent, 'a request carried the token');
  return sent.authorization.replace(/^Bearer /, '');
}

const pageCopy = (app) => app.session.execute('return localStorage.getItem("auth_token")');
const shellCopy = (app) =>
  app.session.executeAsync('const done = arguments[arguments.length - 1]; window.__QUILLORN_HOST__.sessionToken.get().then(done, (error) => done("error: " + error.message));');

async function signOut(app) {
  await app.session.click(await app.session.findElement('.sidebar__sign-out'));
  await landsOn(app, '/login');
}

// Runs `steps` with a fresh home on a private desktop bus, with or without a secret service
// on it. `launch` starts the app on that home; whatever was started is stopped afterwards.
async function onDesktopBus({ secretService }, steps) {
  const bus = await startSessionBus();
  const home = makeHome();
  const secrets = secretService ? await startSecretService(bus, join(home, 'keyring')) : null;
  useSessionBus(home, bus);
  const launched = [];
  const launch = async () => {
    const app = await RunningApp.launch(home, { app: appWithTestServer });
    launched.push(app);
    return app;
  };
  try {
    await steps(home, launch);
  } finally {
    for (const app of launched) await app.end();
    await secrets?.stop();
    await bus.stop();
  }
}

test('with a secret service: the token is kept there, survives a restart and goes at sign-out', async () => {
  await onDesktopBus({ secretService: true }, async (home, launch) => {
    let app = await launch();
    const token = await signIn(app);
    assert.equal(await pageCopy(app), null);
    assert.equal(await shellCopy(app), token);
    assert.equal(await app.close(), 0);

    assert.deepEqual(filesHolding(home, token), [], 'the token\'s text is nowhere in the data folder');
    assert.equal(existsSync(join(dataFolder(home), 'session-token')), false);

    // Still signed in: the guarded start page opens, not the sign-in form.
    app = await launch();
    await landsOn(app, '/courses');
    assert.equal(await app.session.execute('return window.__QUILLORN_HOST_STATE__.sessionTokenStored'), true);
    await signOut(app);
    assert.equal(await shellCopy(app), null);
    assert.equal(await app.close(), 0);

    app = await launch();
    await landsOn(app, '/login');
    assert.equal(await app.session.execute('return window.__QUILLORN_HOST_STATE__.sessionTokenStored'), false);
    assert.equal(await app.close(), 0);
    assert.doesNotMatch(app.log(), noSecretServiceWarning);
  });
});

test('without a secret service: one warning, and a file only the user can read', async () => {
  // A desktop bus, but nothing on it keeps secrets.
  await onDesktopBus({ secretService: false }, async (home, launch) => {
    let app = await launch();
    const token = await signIn(app);
    const file = join(dataFolder(home), 'session-token');
    assert.equal(statSync(file).mode & 0o777, 0o600);
    assert.equal(readFileSync(file, 'utf8').split('\n')[1], token);
    assert.deepEqual(filesHolding(home, token), [file], 'the file is the only place the token is');
    await signOut(app);
    assert.equal(existsSync(file), false);
    assert.equal(await app.close(), 0);
    assert.equal(app.log().match(noSecretServiceWarning)?.length, 1, app.log());
  });
});

test('a token an older build left in the page\'s storage moves into the secret service', async () => {
  await onDesktopBus({ secretService: true }, async (home, launch) => {
    // The older build: signed in, its token in the page's storage.
    let app = await launch();
    const token = await signIn(app);
    await app.session.executeAsync(
      'const done = arguments[arguments.length - 1]; window.__QUILLORN_HOST__.sessionToken.clear().then(() => { localStorage.setItem("auth_token", arguments[0]); done(true); });',
      [token],
    );
    assert.equal(await app.close(), 0);
    const sentBefore = (await requestsWithToken()).length;

    app = await launch();
    await landsOn(app, '/courses');
    await waitFor(async () => (await pageCopy(app)) === null, { what: 'the page copy to be removed' });
    assert.equal(await shellCopy(app), token);
    // The course list was asked for with the moved token.
    await waitFor(async () => (await requestsWithToken()).length > sentBefore, { what: 'the course list to be asked for' });
    assert.equal(await issuedToken(), token);
    assert.equal(await app.close(), 0);
  });
});
