import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, test } from 'node:test';
import { appOrigin, makeHome, RunningApp, waitFor } from './harness.mjs';
import { namesOwnObject, webViewCases, withOrigin } from './support/web-view-cases.mjs';

// The test's home names a stand-in as the system's browser: it only writes down the
// addresses it is asked to open.
const home = makeHome();
const openedFile = join(home, 'opened-links');
const environmentFile = join(home, 'opened-environment');
function installStandInBrowser() {
  const recorder = join(home, 'record-link.sh');
  // It also notes whether it was started with the app's own settings in its environment,
  // and with which file creation mask.
  writeFileSync(
    recorder,
    `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFile}'\nprintf '%s %s\\n' "\${WEBKIT_INSPECTOR_SERVER-unset}" "$(umask)" >> '${environmentFile}'\n`,
  );
  chmodSync(recorder, 0o755);
  mkdirSync(join(home, 'data/applications'), { recursive: true });
  writeFileSync(
    join(home, 'data/applications/quillorn-test-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=${recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n`,
  );
  mkdirSync(join(home, 'config'), { recursive: true });
  writeFileSync(
    join(home, 'config/mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=quillorn-test-browser.desktop\nx-scheme-handler/https=quillorn-test-browser.desktop\nx-scheme-handler/mailto=quillorn-test-browser.desktop\n',
  );
}
const openedLinks = () => (existsSync(openedFile) ? readFileSync(openedFile, 'utf8').trim().split('\n') : []);

// Launches are limited to one a second, by the clock: a test that launches again first waits
// out the interval since the last launch it saw reach the browser.
let lastLaunchSeenAt = 0;
async function waitOutLaunchInterval() {
  const wait = lastLaunchSeenAt + 1_100 - Date.now();
  if (wait > 0) await sleep(wait);
}

// Navigations are decided one after the other: once a marker link clicked last has reached
// the browser, anything asked for before it has been decided too.
async function openMarkerInBrowser(name) {
  await waitOutLaunchInterval();
  const address = `https://127.0.0.1:58443/marker/${name}`;
  await app.session.execute(`
    const link = document.createElement('a');
    link.id = 'marker';
    link.href = arguments[0];
    link.textContent = 'marker';
    link.style.cssText = 'display:block;font-size:40px';
    document.getElementById('marker')?.remove();
    document.body.prepend(link);
  `, [address]);
  await app.session.click(await app.session.findElement('#marker'));
  await waitFor(() => openedLinks().includes(address), { what: `the stand-in browser to be asked for ${address}` });
  lastLaunchSeenAt = Date.now();
}

let app;
before(async () => {
  installStandInBrowser();
  app = await RunningApp.launch(home);
});
after(async () => {
  await app?.end();
});

// The page asks as the case says: a click on a link when the student made a gesture, a
// script when not, a frame for a nested navigation; a target on the link, or window.open,
// for a new window.
async function askAsTheCaseSays(row, address, { newWindow = false } = {}) {
  if (row.frame === 'nested') {
    await app.session.execute(`
      const frame = document.createElement('iframe');
      frame.id = 'shared-case-frame';
      frame.src = arguments[0];
      document.body.appendChild(frame);
    `, [address]);
  } else if (row.gesture) {
    await app.session.execute(`
      const link = document.createElement('a');
      link.id = 'shared-case';
      link.href = arguments[0];
      if (arguments[1]) link.target = '_blank';
      link.textContent = 'shared case';
      link.style.cssText = 'display:block;font-size:40px';
      document.body.prepend(link);
    `, [address, newWindow]);
    await app.session.click(await app.session.findElement('#shared-case'));
  } else if (newWindow) {
    await app.session.executeAsync(`
      const done = arguments[arguments.length - 1];
      setTimeout(() => { window.open(arguments[0]); done(); }, 0);
    `, [address]);
  } else {
    await app.session.execute('location.href = arguments[0]', [address]);
  }
}

// Where the case's page or frame stands now: which document, loaded from where.
const standing = () =>
  app.session.execute(`
    const frame = document.getElementById('shared-case-frame');
    let frameAddress = null;
    if (frame) {
      try { frameAddress = frame.contentWindow.location.href; } catch { frameAddress = 'another origin'; }
    }
    return {
      document: window.__sharedCaseDocument ?? null,
      loadedFrom: performance.getEntriesByType('navigation')[0]?.name ?? null,
      frameAddress,
    };
  `);

const sharedRows = [
  ...webViewCases.navigations.map((row) => ({ ...row, newWindow: false })),
  ...webViewCases.newWindows.map((row) => ({ ...row, frame: 'main', proceeds: false, newWindow: true })),
];

test('navigations and new windows of the shared table: the window\'s verdict and what reaches the browser', async () => {
  for (const [index, row] of sharedRows.entries()) {
    // Each case starts on the portal's own document, marked so that a new one shows.
    if (!(await app.session.currentUrl()).startsWith(`${appOrigin}/`)) await app.session.navigate(`${appOrigin}/`);
    await app.waitForPortal();
    await app.session.execute('window.__sharedCaseDocument = arguments[0]; document.getElementById("shared-case-frame")?.remove()', [index]);
    const portalUrl = await app.session.currentUrl();
    const loadedFrom = (await standing()).loadedFrom;

    let address = withOrigin(row.address);
    if (namesOwnObject(address)) {
      address = await app.session.execute(`return URL.createObjectURL(new Blob(['<p>the portal\\'s own object</p>'], { type: 'text/html' }))`);
    }
    await waitOutLaunchInterval();
    const launchedBefore = openedLinks().length;
    await askAsTheCaseSays(row, address, { newWindow: row.newWindow });

    if (row.launched) {
      await waitFor(() => openedLinks().includes(row.launched), { what: `${row.name}: the browser to be asked for ${row.launched}` });
      lastLaunchSeenAt = Date.now();
    }
    if (row.proceeds && row.frame === 'nested') {
      await waitFor(async () => (await standing()).frameAddress === address, { what: `${row.name}: the frame to load` });
    } else if (row.proceeds) {
      await waitFor(async () => (await standing().catch(() => ({}))).loadedFrom === address, { what: `${row.name}: the window to load ${address}` });
    }
    // The marker clicked last reaches the browser only after everything asked before it
    // was decided.
    await openMarkerInBrowser(`shared-${index}`);

    const now = await standing();
    if (!row.proceeds) {
      assert.deepEqual(
        [now.document, now.loadedFrom, await app.session.currentUrl()],
        [index, loadedFrom, portalUrl],
        `${row.name}: the window stays on the portal's document`,
      );
      if (row.frame === 'nested') assert.equal(now.frameAddress, 'about:blank', `${row.name}: the frame stays empty`);
    }
    assert.deepEqual(
      openedLinks().slice(launchedBefore),
      [...(row.launched ? [row.launched] : []), `https://127.0.0.1:58443/marker/shared-${index}`],
      `${row.name}: what reached the browser`,
    );
    assert.equal((await app.session.send('GET', '/window/handles')).length, 1, `${row.name}: no second window`);
  }
});

test('a frame of another origin is no navigation of the window and never reaches the browser', async () => {
  const portalUrl = await app.session.currentUrl();
  const before = openedLinks().length;
  await app.session.execute(`
    const frame = document.createElement('iframe');
    frame.src = 'https://127.0.0.1:58443/embedded-frame';
    document.body.appendChild(frame);
  `);
  // The frame was asked for before the marker: had it reached the browser, it would have
  // reached it first.
  await openMarkerInBrowser('after-frame');
  assert.deepEqual(openedLinks().slice(before), ['https://127.0.0.1:58443/marker/after-frame']);
  assert.equal(await app.session.currentUrl(), portalUrl);
});

test('the browser starts without the app\'s own environment settings and with the usual file mask', () => {
  // The test driver sets WEBKIT_INSPECTOR_SERVER for the app; the browser must not get it.
  const lines = readFileSync(environmentFile, 'utf8').trim().split('\n');
  assert.equal(lines.length, openedLinks().length);
  for (const line of lines) assert.equal(line, `unset ${process.env.QUILLORN_EXPECTED_UMASK ?? '0022'}`);
});

test('without a click, or faster than once a second, nothing reaches the browser', async () => {
  await waitOutLaunchInterval();
  const before = openedLinks().length;
  // A meta refresh in inserted markup, and a script that asks thirty times.
  await app.session.execute(`
    const refresh = document.createElement('meta');
    refresh.httpEquiv = 'refresh';
    refresh.content = '0;url=https://127.0.0.1:58443/meta-refresh';
    document.head.appendChild(refresh);
    for (let i = 0; i < 30; ++i) window.open('https://127.0.0.1:58443/scripted-' + i);
    for (let i = 0; i < 30; ++i) location.href = 'https://127.0.0.1:58443/assigned-' + i;
  `);
  // Clicks that the rules refuse whatever the gesture: user information, an attachment.
  await app.session.execute(`
    for (const [id, href] of [['userinfo', 'https://portal.example@127.0.0.1:58443/'], ['attach', 'mailto:t@example.com?attach=/etc/passwd'], ['fast1', 'https://127.0.0.1:58443/fast-1'], ['fast2', 'https://127.0.0.1:58443/fast-2']]) {
      const link = document.createElement('a');
      link.id = id;
      link.href = href;
      link.textContent = id;
      link.style.cssText = 'display:block;font-size:40px';
      document.body.prepend(link);
    }
  `);
  await app.session.click(await app.session.findElement('#userinfo'));
  await app.session.click(await app.session.findElement('#attach'));
  await app.session.click(await app.session.findElement('#fast1'));
  await app.session.click(await app.session.findElement('#fast2'));
  await waitFor(() => openedLinks().length > before, { what: 'the first fast click to reach the browser' });
  lastLaunchSeenAt = Date.now();
  for (const reason of ['the page asked without a click', 'the address names a user', 'the mail address asks for more', 'less than a second after']) {
    await waitFor(() => app.log().includes(`refused: ${reason}`), { what: `an attempt refused because ${reason}` }).catch((error) =>
      assert.fail(`${error.message}; opened: ${openedLinks().join(' ')}\n${app.log()}`),
    );
  }
  assert.deepEqual(openedLinks().slice(before), ['https://127.0.0.1:58443/fast-1']);
});

test('addresses that are neither ours nor the web are refused in place', async () => {
  const portalUrl = await app.session.currentUrl();
  const before = openedLinks().length;
  // (A local file, javascript: and the rest both backends refuse are in the shared table.)
  for (const [index, address] of ['quillorn://other.localhost/', 'quillorn://app.localhost:8080/'].entries()) {
    await app.session.execute('location.href = arguments[0]', [address]);
    await openMarkerInBrowser(`refused-${index}`);
    assert.equal(await app.session.currentUrl(), portalUrl, address);
  }
  assert.deepEqual(openedLinks().slice(before), ['https://127.0.0.1:58443/marker/refused-0', 'https://127.0.0.1:58443/marker/refused-1'], 'nothing but the markers reached the browser');
});
