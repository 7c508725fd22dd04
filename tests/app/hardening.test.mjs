import assert from 'node:assert/strict';
import { existsSync, lstatSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { appEnvironment, appOrigin, makeHome, releaseApp, runDirectly, RunningApp, startSessionBus, testApp, useSessionBus, waitFor } from './harness.mjs';

function walk(folder, found = []) {
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    const info = lstatSync(path);
    found.push({ path, info });
    if (info.isDirectory()) walk(path, found);
  }
  return found;
}

test('the data folder and everything in it are the user\'s alone', async () => {
  const home = makeHome();
  const app = await RunningApp.launch(home);
  try {
    // Have the profile write what the portal keeps: page storage, a database, a cache.
    await app.session.executeAsync(`
      const done = arguments[arguments.length - 1];
      localStorage.setItem('mode-probe', 'x');
      const open = indexedDB.open('mode-probe', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('s');
      open.onsuccess = async () => {
        const cache = await caches.open('mode-probe');
        await cache.put('https://example.com/x', new Response('x'));
        done(true);
      };
      open.onerror = () => done(false);
    `);
    assert.equal(await app.close(), 0);
  } finally {
    await app.end();
  }
  const root = join(home, 'data/com.quillorn.app');
  assert.equal(lstatSync(root).mode & 0o777, 0o700);
  const entries = walk(root);
  assert.ok(entries.some(({ info }) => info.isFile()), 'the profile holds files');
  const open = entries
    .filter(({ info }) => (info.isDirectory() && (info.mode & 0o777) !== 0o700) || (info.isFile() && (info.mode & 0o777) !== 0o600))
    .map(({ path, info }) => `${path.slice(root.length)} ${(info.mode & 0o777).toString(8)}`);
  assert.deepEqual(open, []);
});

test('a second start on the same profile hands over to the running app and exits 0', async (t) => {
  await t.test('without a session bus: the lock in the data folder, with a clear message', async () => {
    const home = makeHome();
    const app = await RunningApp.launch(home);
    try {
      const second = await runDirectly(releaseApp, appEnvironment(home));
      assert.deepEqual({ code: second.code, signal: second.signal }, { code: 0, signal: null }, second.stderr);
      assert.match(second.stderr, /already running with the data folder ".*com\.quillorn\.app"/);
      // The first one is untouched.
      assert.ok(await app.session.execute('return document.querySelector("#root > *") !== null'));
    } finally {
      await app.end();
    }
  });

  await t.test('with a session bus: the running window is asked to the front', async () => {
    const bus = await startSessionBus();
    const home = makeHome();
    useSessionBus(home, bus);
    const app = await RunningApp.launch(home);
    try {
      const second = await runDirectly(testApp, appEnvironment(home, { DBUS_SESSION_BUS_ADDRESS: bus.address }));
      assert.deepEqual({ code: second.code, signal: second.signal }, { code: 0, signal: null }, second.stderr);
      assert.match(second.stderr, /already running; its window has been brought to the front/);
      assert.ok(await app.session.execute('return document.querySelector("#root > *") !== null'));
    } finally {
      await app.end();
      await bus.stop();
    }
  });
});

test('navigations that would leave the portal are refused in the main frame', async () => {
  const app = await RunningApp.launch();
  try {
    const portalUrl = await app.session.currentUrl();
    assert.ok(portalUrl.startsWith(`${appOrigin}/`), portalUrl);
    const attempts = [
      'location.href = "about:blank"',
      'location.href = "about:srcdoc"',
      'location.href = URL.createObjectURL(new Blob(["<p id=blob-page>x</p>"], { type: "text/html" }))',
      `const form = document.createElement('form');
       form.action = URL.createObjectURL(new Blob(["<p>x</p>"], { type: "text/html" }));
       form.method = 'get';
       document.body.appendChild(form);
       form.submit();`,
      `const form = document.createElement('form');
       form.action = 'about:blank';
       document.body.appendChild(form);
       form.submit();`,
    ];
    for (const attempt of attempts) {
      await app.session.execute(`window.__stillHere = true; ${attempt}`);
      // A refused navigation leaves this very document in place. Navigations are decided in
      // the order they are asked for, so once a frame of our own asked for after this one
      // has loaded, this one has been decided; had it been let through, the frame's load
      // would have been cut off or this document replaced.
      await app.session
        .executeAsync(`const done = arguments[0];
          setTimeout(() => {
            const probe = document.createElement('iframe');
            probe.hidden = true;
            probe.onload = () => { probe.remove(); done(true); };
            probe.src = '/manifest.json';
            document.body.appendChild(probe);
          });`)
        .catch((error) => assert.fail(`${attempt}: the portal was unloaded (${error.message})\n${app.log()}`));
      assert.equal(await app.session.currentUrl(), portalUrl, `${attempt}\n${app.log()}`);
      assert.equal(await app.session.execute('return window.__stillHere === true'), true, attempt);
    }

    // Our own origin in other letter case opens the portal at its real address.
    await app.session.execute('window.__oldDocument = true; location.href = "QUILLORN://APP.LOCALHOST/courses?from=upper"');
    await waitFor(async () => (await app.session.execute('return !window.__oldDocument && document.readyState === "complete"').catch(() => false)),
      { what: 'a new document after the differently spelt address' });
    await app.waitForPortal();
    assert.equal(await app.session.execute('return location.origin'), appOrigin);
    assert.equal(await app.session.execute('return document.querySelector("#root > *") !== null'), true);
  } finally {
    await app.end();
  }
});

test('every answer served as a document carries the security policy', async () => {
  const app = await RunningApp.launch();
  try {
    const headers = await app.session.executeAsync(`
      const done = arguments[arguments.length - 1];
      Promise.all(['/', '/manifest.json//', '/manifest.json'].map(async (path) => {
        const response = await fetch(path);
        return [path, response.headers.get('content-type'), response.headers.get('content-security-policy')];
      })).then(done, (error) => done(String(error)));
    `);
    const [root, odd, manifest] = headers;
    assert.equal(root[1], 'text/html');
    assert.ok(root[2]?.includes("script-src 'self' 'sha256-"), root[2]);
    assert.deepEqual(odd, ['/manifest.json//', 'text/html', root[2]]);
    assert.deepEqual(manifest, ['/manifest.json', 'application/json', null]);
  } finally {
    await app.end();
  }
});

test('a download a page starts is cancelled and writes nothing', async () => {
  const home = makeHome();
  const app = await RunningApp.launch(home);
  try {
    await app.session.execute(`
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob(['written by a page'], { type: 'application/octet-stream' }));
      link.download = 'page-written.bashrc';
      document.body.appendChild(link);
      link.click();
    `);
    await waitFor(() => app.log().includes('a download a page started was cancelled'), { what: 'the download to be cancelled' });
    const written = walk(home).filter(({ path }) => path.includes('page-written'));
    assert.deepEqual(written.map(({ path }) => path), []);
  } finally {
    await app.end();
  }
});

test('the release binary holds no automation code; only the test build does', () => {
  // The entry points WebDriver needs from WebKit are named in the dynamic symbol table of
  // any binary that can reach them.
  const symbols = ['webkit_web_context_set_automation_allowed', 'webkit_automation_session_set_application_info'];
  const release = readFileSync(releaseApp);
  const driven = readFileSync(testApp);
  for (const symbol of symbols) {
    assert.equal(release.includes(symbol), false, `${symbol} in the release binary`);
    assert.equal(driven.includes(symbol), true, `${symbol} in the test build`);
  }
  assert.ok(existsSync(releaseApp));
});
