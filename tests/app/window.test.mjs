import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { appOrigin, root, RunningApp } from './harness.mjs';

let app;
before(async () => {
  app = await RunningApp.launch();
});
after(async () => {
  await app?.end();
});

const innerSize = () => app.session.execute('return [window.innerWidth, window.innerHeight]');

test('the app starts at the root of its private origin with the host document', async () => {
  // The document was loaded at "/"; without a session the portal then moves on to /login.
  assert.equal(await app.session.execute('return performance.getEntriesByType("navigation")[0].name'), `${appOrigin}/`);
  assert.equal(await app.session.currentUrl(), `${appOrigin}/login`);
  assert.equal(await app.session.title(), 'Redazed Ezoreviv Odi');
  const page = await app.session.execute(
    'return { origin: location.origin, secure: isSecureContext, rendered: document.getElementById("root").childElementCount > 0 }',
  );
  assert.deepEqual(page, { origin: appOrigin, secure: true, rendered: true });
  await app.screenshotWhenDrawn('portal-at-start');
});

test('the portal font the shell names is the one the web view itself would pick from the portal list', async () => {
  const portalList = /--font-sans:\s*([^;]+);/.exec(readFileSync(join(root, 'portal/views/style/tokens.css'), 'utf8'))[1];
  const fonts = await app.session.execute(
    `const measure = (family, weight, size) => {
       const span = document.createElement('span');
       span.textContent = 'Sign in to your courses: WMQ 0123 ijl';
       span.style.cssText = 'position: absolute; white-space: nowrap; font-family: ' + family + '; font-weight: ' + weight + '; font-size: ' + size;
       document.body.append(span);
       const width = span.getBoundingClientRect().width;
       span.remove();
       return width;
     };
     const styles = [[400, '14px'], [500, '14px'], [600, '14px'], [700, '20px']];
     return {
       named: getComputedStyle(document.documentElement).getPropertyValue('--font-sans').trim(),
       widths: styles.map(([weight, size]) => [measure('var(--font-sans)', weight, size), measure(arguments[0], weight, size)]),
     };`,
    [portalList],
  );
  // One installed family, named once by the shell, instead of the list searched per text style.
  assert.match(fonts.named, /^"[^"]+", sans-serif$/);
  for (const [named, portals] of fonts.widths) assert.equal(named, portals, 'the same text is as wide in both');
});

test('the page is 1200 × 800 at start, cannot shrink below 800 × 600 and has no maximum', async () => {
  assert.deepEqual(await innerSize(), [1200, 800]);

  await app.session.setWindowRect({ width: 500, height: 400 });
  assert.deepEqual(await innerSize(), [800, 600]);

  await app.session.setWindowRect({ width: 1700, height: 1000 });
  assert.deepEqual(await innerSize(), [1700, 1000]);
});

test('a history-style path loaded afresh gets the host document', async () => {
  // With a session the guarded path stays where it is, so the reload really asks for it.
  await app.session.execute('localStorage.setItem("auth_account", "1"); localStorage.setItem("auth_token", "window-test-token")');
  await app.session.navigate(`${appOrigin}/courses/abc`);
  await app.waitForPortal();
  await app.session.refresh();
  await app.waitForPortal();
  const page = await app.session.execute(
    'return [location.pathname, document.title, document.querySelector("#root h1")?.textContent ?? null]',
  );
  assert.deepEqual(page, ['/courses/abc', 'Redazed Ezoreviv Odi', 'Student Portal']);
  await app.session.execute('localStorage.removeItem("auth_token"); localStorage.removeItem("auth_account")');
});

test('Ctrl with plus, minus or zero does not zoom, and the page still sees the keys', async () => {
  await app.session.execute(`
    window.__keys = [];
    addEventListener('keydown', (event) => event.ctrlKey && event.key !== 'Control' && __keys.push(event.key), true);
  `);
  const before = await app.session.execute('return [innerWidth, innerHeight, devicePixelRatio]');
  const control = '\uE009';
  for (const key of ['=', '+', '-', '0']) {
    await app.session.send('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: control }, { type: 'keyDown', value: key }, { type: 'keyUp', value: key }, { type: 'keyUp', value: control }] }],
    });
  }
  const seen = await app.session.execute('return { keys: __keys, size: [innerWidth, innerHeight, devicePixelRatio] }');
  // Without Shift the plus key arrives as "=" on this keyboard layout.
  assert.deepEqual(seen.keys.filter((key) => key !== '+' && key !== '='), ['-', '0']);
  assert.equal(seen.keys.length, 4);
  assert.deepEqual(seen.size, before);
});

test('closing the window ends the process with status 0', async () => {
  assert.equal(await app.close(), 0, app.log());
});
