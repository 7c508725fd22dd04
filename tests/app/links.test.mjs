import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { appOrigin, makeHome, RunningApp, waitFor } from './harness.mjs';

// The test's home names a stand-in as the system's browser: it only writes down the
// addresses it is asked to open.
const home = makeHome();
const openedFile = join(home, 'opened-links');
function installStandInBrowser() {
  const recorder = join(home, 'record-link.sh');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFile}'\n`);
  chmodSync(recorder, 0o755);
  mkdirSync(join(home, 'data/applications'), { recursive: true });
  writeFileSync(
    join(home, 'data/applications/quillorn-test-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=${recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  mkdirSync(join(home, 'config'), { recursive: true });
  writeFileSync(
    join(home, 'config/mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=quillorn-test-browser.desktop\nx-scheme-handler/https=quillorn-test-browser.desktop\n',
  );
}
const openedLinks = () => (existsSync(openedFile) ? readFileSync(openedFile, 'utf8').trim().split('\n') : []);

// Clicks a link to another origin (which the app hands to the browser) and waits until the
// stand-in browser has written it down.
async function openMarkerInBrowser(name) {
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
}

let app;
before(async () => {
  installStandInBrowser();
  app = await RunningApp.launch(home);
});
after(async () => {
  await app?.end();
});

test('a link to another origin opens in the browser and the window stays on the portal', async () => {
  const portalUrl = await app.session.currentUrl();
  assert.ok(portalUrl.startsWith(`${appOrigin}/`), portalUrl);
  await app.session.execute(`
    // An embedded frame of another origin is no navigation of the window: the policy
    // refuses it and it must not reach the browser either.
    const frame = document.createElement('iframe');
    frame.src = 'https://127.0.0.1:58443/embedded-frame';
    document.body.appendChild(frame);
    for (const [id, href, target] of [['same', 'https://127.0.0.1:58443/lesson-link?page=2', ''], ['blank', 'https://127.0.0.1:58443/new-window-link', '_blank']]) {
      const link = document.createElement('a');
      link.id = id;
      link.href = href;
      link.target = target;
      link.textContent = id;
      link.style.cssText = 'display:block;font-size:40px';
      document.body.appendChild(link);
    }
  `);
  await app.session.click(await app.session.findElement('#same'));
  await app.session.click(await app.session.findElement('#blank'));
  // The frame was asked for before both clicks: once the browser has been asked for the
  // marker, clicked last, a request for the frame would have reached it too.
  await openMarkerInBrowser('after-clicks');

  assert.deepEqual(openedLinks().sort(), [
    'https://127.0.0.1:58443/lesson-link?page=2',
    'https://127.0.0.1:58443/marker/after-clicks',
    'https://127.0.0.1:58443/new-window-link',
  ]);
  assert.equal(await app.session.currentUrl(), portalUrl);
  assert.deepEqual(await app.session.send('GET', '/window/handles').then((handles) => handles.length), 1);
});

test('addresses that are neither ours nor the web are refused in place', async () => {
  const portalUrl = await app.session.currentUrl();
  const before = openedLinks().length;
  for (const [index, address] of ['file:///etc/hostname', 'quillorn://other.localhost/', 'quillorn://app.localhost:8080/'].entries()) {
    await app.session.execute('location.href = arguments[0]', [address]);
    // Navigations are decided one after the other: once the marker asked for next has
    // reached the browser, the address before it has been decided as well.
    await openMarkerInBrowser(`refused-${index}`);
    assert.equal(await app.session.currentUrl(), portalUrl, address);
  }
  assert.deepEqual(openedLinks().slice(before), ['https://127.0.0.1:58443/marker/refused-0', 'https://127.0.0.1:58443/marker/refused-1', 'https://127.0.0.1:58443/marker/refused-2'], 'nothing but the markers reached the browser');
});
