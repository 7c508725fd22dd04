import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appOrigin, RunningApp, waitFor } from './harness.mjs';
import { webViewCases, withOrigin } from './support/web-view-cases.mjs';

const dataFolder = (home) => join(home, 'data/com.quillorn.app');

// Calls a host command from the page through its bridge and reports the answer.
function invoke(app, command, args = {}) {
  return app.session.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__QUILLORN_HOST__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ value: value === undefined ? null : value }),
       (error) => done({ error: String(error.message) }));`,
    [command, args],
  );
}

const hostCallLines = (app) => app.log().split('\n').filter((line) => line.startsWith('quillorn: host call '));

test('the store file holds {} after a run; a damaged one is moved aside whole, a readable one left as it was', async () => {
  const first = await RunningApp.launch();
  const home = first.home;
  const folder = dataFolder(home);
  const storeFile = join(folder, 'store.json');
  const movedAside = () => readdirSync(folder).filter((name) => name.startsWith('store.json.damaged-'));
  try {
    assert.equal(await first.close(), 0);
    assert.equal(readFileSync(storeFile, 'utf8'), '{}');

    const cases = [
      { name: 'deleted', damage: () => rmSync(storeFile), written: '{}', kept: null },
      { name: 'truncated', damage: () => writeFileSync(storeFile, '{"unfinished": '), written: '{}', kept: '{"unfinished": ' },
      {
        name: 'a number past the range of a double',
        damage: () => writeFileSync(storeFile, '{"kept":"yes","progress":{"course7":3},"tiny":1e400}'),
        written: '{}',
        kept: '{"kept":"yes","progress":{"course7":3},"tiny":1e400}',
      },
      { name: 'readable and never changed', damage: () => writeFileSync(storeFile, '{"kept":"yes"}'), written: '{"kept":"yes"}', kept: null },
    ];
    for (const { name, damage, written, kept } of cases) {
      for (const aside of movedAside()) rmSync(join(folder, aside));
      damage();
      const again = await RunningApp.launch(home);
      try {
        // Nothing visible changes: the portal starts as always.
        assert.equal(await again.session.currentUrl(), `${appOrigin}/login`, name);
        assert.equal(await again.close(), 0, name);
      } finally {
        await again.end();
      }
      assert.equal(readFileSync(storeFile, 'utf8'), written, name);
      const aside = movedAside();
      assert.deepEqual(aside.map((file) => readFileSync(join(folder, file), 'utf8')), kept === null ? [] : [kept], name);
      if (kept !== null) assert.match(again.log(), new RegExp(`store "store.json" cannot be read .*moved to ".*${aside[0]}"`), name);
    }
  } finally {
    await first.end();
  }
});

test('the portal\'s own views call no host command but the session token\'s', async () => {
  const app = await RunningApp.launch();
  try {
    // The sign-in view, then the signed-in views (their server calls fail without a server).
    await app.session.execute('localStorage.setItem("auth_token", "bridge-test-token")');
    for (const path of ['/courses', '/progress', '/courses/abc']) {
      await app.session.navigate(`${appOrigin}${path}`);
      await app.waitForPortal();
    }
    const otherThanToken = () => hostCallLines(app).filter((line) => !/^quillorn: host call session_token\.(get|set|clear) /.test(line));
    assert.deepEqual(otherThanToken(), []);
    // The token the page left in its storage went to the shell.
    assert.ok(hostCallLines(app).some((line) => line.startsWith('quillorn: host call session_token.set ')), hostCallLines(app).join('\n'));
    // The log would have shown a call: one made now appears in it.
    assert.deepEqual(await invoke(app, 'app.name'), { value: 'Quillorn' });
    await waitFor(() => otherThanToken().length === 1, { what: 'the call in the log' });
    assert.equal(otherThanToken()[0], `quillorn: host call app.name from ${appOrigin}: answered`);
  } finally {
    await app.end();
  }
});

describe('in one running app', () => {
  let app;
  before(async () => {
    app = await RunningApp.launch();
  });
  after(async () => {
    await app?.end();
  });

  test('the services of the grant answer through the bridge', async () => {
    const answers = {};
    for (const command of ['app.name', 'app.version', 'app.identifier', 'app.package_kind', 'app.supports_multiple_windows', 'window.title', 'window.inner_size', 'window.is_resizable', 'window.is_maximized', 'webview.list']) {
      answers[command] = (await invoke(app, command)).value;
    }
    assert.deepEqual(answers, {
      'app.name': 'Quillorn',
      'app.version': '0.1.0',
      'app.identifier': 'com.quillorn.app',
      'app.package_kind': 'none',
      'app.supports_multiple_windows': false,
      'window.title': 'Quillorn',
      'window.inner_size': { width: 1200, height: 800 },
      'window.is_resizable': true,
      'window.is_maximized': false,
      'webview.list': [{ label: 'main', windowLabel: 'main' }],
    });
    assert.match((await invoke(app, 'app.web_view_version')).value, /^\d+\.\d+\.\d+$/);
    assert.deepEqual(await invoke(app, 'path.resolve', { directory: 'app_data', path: 'a/../store.json' }), {
      value: join(dataFolder(app.home), 'store.json'),
    });
    assert.deepEqual(await invoke(app, 'menu.new'), { error: 'command menu.new is not supported on this platform' });
    assert.deepEqual(await invoke(app, 'tray.new'), { error: 'command tray.new is not supported on this platform' });

    // A PNG's bytes become an image resource whose size the host reads.
    const png = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=';
    const image = (await invoke(app, 'image.from_bytes', { bytes: png })).value;
    assert.deepEqual(await invoke(app, 'image.size', { rid: image }), { value: { width: 2, height: 1 } });
  });

  // Under Xvfb there is no window manager to carry out a maximise, so the test follows
  // the request to the host: a double click on a drag region asks for the toggle, one
  // elsewhere does not.
  test('a double click on a drag region asks the host to toggle maximisation', async () => {
    await app.session.execute(`
      const region = document.createElement('div');
      region.id = 'drag-region-under-test';
      region.dataset.quillornDragRegion = '';
      region.style.cssText = 'position:fixed;top:0;left:0;width:300px;height:40px;z-index:99999';
      document.body.append(region);`);
    const toggles = () => hostCallLines(app).filter((line) => line.includes('window.toggle_maximize_from_drag_region')).length;
    const doubleClickAt = (x, y) =>
      app.session.send('POST', '/actions', {
        actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
          { type: 'pointerMove', origin: 'viewport', x, y },
          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
        ] }],
      });
    const before = toggles();
    await doubleClickAt(600, 400);
    await doubleClickAt(50, 20);
    await waitFor(() => toggles() === before + 1, { what: 'the toggle to reach the host' });
    assert.ok(hostCallLines(app).at(-1).endsWith('window.toggle_maximize_from_drag_region from quillorn://app.localhost: answered'));
    await app.session.execute('document.getElementById("drag-region-under-test").remove()');
  });

  test('the key-value store: every change is announced and saved automatically, paths stay in the data folder', async () => {
    const outcome = await app.session.executeAsync(`
      const done = arguments[arguments.length - 1];
      (async () => {
        const host = window.__QUILLORN_HOST__;
        const store = await host.store.load('notes/settings.json', { defaults: { theme: 'light' } });
        const seen = [];
        const stop = await store.onChange((key, value, exists) => seen.push([key, value, exists]));
        await store.set('volume', 7);
        await store.set('theme', 'dark');
        await store.delete('volume');
        const entries = await store.entries();
        const again = await host.store.get('notes/settings.json');
        const theme = await again.get('theme');
        // Announcements arrive as events after the calls that caused them.
        while (seen.length < 3) await new Promise((resolve) => setTimeout(resolve, 20));
        await stop();
        const refused = [];
        for (const path of ['/etc/passwd', '../outside.json', 'web-data/localstorage/x.json', 'web-cache/y.json', 'session-token', 'instance.lock']) {
          await host.store.load(path).then(() => refused.push([path, 'opened']), (error) => refused.push([path, error.message]));
        }
        return { seen, entries, theme, refused };
      })().then(done, (error) => done({ failed: String(error) }));`);
    assert.deepEqual(outcome.seen, [['volume', 7, true], ['theme', 'dark', true], ['volume', null, false]]);
    assert.deepEqual(outcome.entries, [['theme', 'dark']]);
    assert.equal(outcome.theme, 'dark');
    for (const [path, answer] of outcome.refused) assert.notEqual(answer, 'opened', path);

    const file = join(dataFolder(app.home), 'notes/settings.json');
    await waitFor(() => existsSync(file) && readFileSync(file, 'utf8') === '{\n  "theme": "dark"\n}', { what: 'the automatic save' });
  });

  // Events reach the page inside a script the host has the web view run: characters that
  // would end or break a string literal there must arrive as they were sent.
  test('an event reaches its listener with its payload unchanged, whatever characters it holds', async () => {
    const payload = ['plain', 'quote " backslash \\ end', 'a\nb\rc\td', '\u0000\u0001\u001f\u007f', 'a\u2028b\u2029c', 'é ✓ 📚', '</script>'];
    const outcome = await app.session.executeAsync(`
      const done = arguments[arguments.length - 1];
      (async () => {
        const host = window.__QUILLORN_HOST__;
        const seen = [];
        const stop = await host.listen('literal-probe', (event) => seen.push(event.payload));
        await host.emit('literal-probe', arguments[0]);
        while (seen.length < 1) await new Promise((resolve) => setTimeout(resolve, 20));
        await stop();
        return seen;
      })().then(done, (error) => done({ failed: String(error) }));`, [payload]);
    assert.deepEqual(outcome, [payload]);
  });

  // The shared table's calls that a page can make: from the portal's main frame, with the key
  // the bridge adds. The channel stamps origin, frame and key itself, out of the page's reach,
  // so the other rows (a wrong key, another origin, a nested frame) run against the bridge in
  // shell/tests/host_bridge_test.cpp; below, a frame of another origin finds no channel at all.
  test('the shared calls from the portal are answered or refused as the table says', async () => {
    const fromThePortal = webViewCases.bridge.filter((row) => row.origin === '{origin}' && row.mainFrame && row.key === 'right');
    assert.ok(fromThePortal.length > 1);
    for (const row of fromThePortal) {
      const outcome = await invoke(app, row.command);
      assert.deepEqual(outcome, 'answer' in row ? { value: JSON.parse(row.answer) } : { error: withOrigin(row.refusal) }, row.name);
    }
  });

  test('a frame of another origin gets no bridge and cannot reach the portal\'s', async () => {
    // A frame of its own (opaque) origin gets no bridge and no channel, and cannot reach
    // the main document's. (about:srcdoc is refused in every frame, so the frame's page is
    // a blob: document, which nested frames may hold.)
    await app.session.execute(`
      const frame = document.createElement('iframe');
      frame.id = 'foreign-frame';
      frame.setAttribute('sandbox', 'allow-scripts');
      frame.src = URL.createObjectURL(new Blob(['<p>foreign</p>'], { type: 'text/html' }));
      document.body.append(frame);`);
    await waitFor(async () => {
      // The page's only frame.
      await app.session.send('POST', '/frame', { id: 0 });
      const ready = await app.session.execute('return document.body?.textContent === "foreign"');
      if (!ready) await app.session.send('POST', '/frame/parent', {});
      return ready;
    }, { what: 'the frame to load' });
    const inFrame = await app.session.execute(`
      let parentReachable = true;
      try { parent.document.title; } catch { parentReachable = false; }
      return {
        // The document's own origin: a blob: address still names its maker's origin.
        origin: self.origin,
        bridge: typeof window.__QUILLORN_HOST__,
        handler: typeof window.webkit?.messageHandlers?.quillornHost,
        parentReachable,
      };`);
    await app.session.send('POST', '/frame/parent', {});
    assert.deepEqual(inFrame, { origin: 'null', bridge: 'undefined', handler: 'undefined', parentReachable: false });
    await app.session.execute('document.getElementById("foreign-frame").remove()');
  });

  test('a page script can neither reach the invoke key nor replace the bridge', async () => {
    const outcome = await app.session.executeAsync(`
      const done = arguments[arguments.length - 1];
      (async () => {
        const host = window.__QUILLORN_HOST__;
        const attempts = {};
        try { window.__QUILLORN_HOST__ = { invoke: () => 'forged' }; } catch {}
        try { Object.defineProperty(window, '__QUILLORN_HOST__', { value: {} }); attempts.redefined = true; } catch { attempts.redefined = false; }
        attempts.deleted = delete window.__QUILLORN_HOST__;
        try { host.invoke = () => 'forged'; } catch {}
        attempts.same = window.__QUILLORN_HOST__ === host && Object.isFrozen(host) && host.invoke !== undefined;

        // What a page script can see of a call: the command and its arguments, no key.
        const details = [];
        document.addEventListener('quillorn:host-call', (event) => details.push(event.detail), true);
        // Built-ins replaced after start-up do not redirect the bridge.
        const dispatch = EventTarget.prototype.dispatchEvent;
        const stringify = JSON.stringify;
        EventTarget.prototype.dispatchEvent = function () { return true; };
        JSON.stringify = () => '{}';
        let name;
        try { name = await host.invoke('app.name'); } finally {
          EventTarget.prototype.dispatchEvent = dispatch;
          JSON.stringify = stringify;
        }
        return {
          attempts,
          name,
          details,
          globals: [typeof invokeKey, typeof postToHost, typeof receiveFromHost, typeof window.webkit?.messageHandlers?.quillornHost],
        };
      })().then(done, (error) => done({ failed: String(error) }));`);
    assert.deepEqual(outcome, {
      attempts: { redefined: false, deleted: false, same: true },
      name: 'Quillorn',
      details: [JSON.stringify({ id: outcome.details.length ? JSON.parse(outcome.details[0]).id : 0, command: 'app.name', args: {} })],
      globals: ['undefined', 'undefined', 'undefined', 'undefined'],
    });
  });
});
