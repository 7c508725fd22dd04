// How the release app ends: a start-up failure the user can put right shows its message in
// a dialog titled "Quillorn" where there is a display, and always on standard error, then
// ends abnormally; a request from the system to end (SIGTERM, SIGINT) ends it like closing
// its window.

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { makeHome, releaseApp, runDirectly, waitFor } from './harness.mjs';

const run = promisify(execFile);

function environmentFor(home, extra = {}) {
  const env = { PATH: process.env.PATH, DISPLAY: process.env.DISPLAY, XAUTHORITY: process.env.XAUTHORITY };
  Object.assign(env, { HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config'), XDG_CACHE_HOME: join(home, 'cache') });
  for (const [name, value] of Object.entries(extra)) {
    if (value === undefined) delete env[name];
    else env[name] = value;
  }
  return env;
}

// The shown dialog: a viewable window titled "Quillorn" that tells the display it is a
// dialog (the main window has the same title).
async function shownDialog() {
  const found = await run('xdotool', ['search', '--onlyvisible', '--name', '^Quillorn$']).catch(() => ({ stdout: '' }));
  for (const id of found.stdout.split('\n').filter(Boolean)) {
    const { stdout } = await run('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).catch(() => ({ stdout: '' }));
    if (stdout.includes('_NET_WM_WINDOW_TYPE_DIALOG')) return id;
  }
  return null;
}

async function windowSize(id) {
  const { stdout } = await run('xdotool', ['getwindowgeometry', id]);
  const [, width, height] = stdout.match(/Geometry: (\d+)x(\d+)/);
  return { width: Number(width), height: Number(height) };
}

function start(env) {
  const child = spawn(releaseApp, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const ended = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal, stderr })));
  return { child, ended };
}

test('a start-up failure shows its message in a dialog, then ends abnormally with it on standard error', async () => {
  // A file where the data folder should be: nothing could be stored (before the event loop).
  const blocked = makeHome();
  mkdirSync(join(blocked, 'data'), { recursive: true });
  writeFileSync(join(blocked, 'data/com.quillorn.app'), 'not a folder');

  // A data folder whose profile part cannot be made.
  const half = makeHome();
  mkdirSync(join(half, 'data/com.quillorn.app'), { recursive: true });
  writeFileSync(join(half, 'data/com.quillorn.app/web-data'), 'not a folder');

  // A store.json that leads out of the data folder (the start-up step, with the window up).
  const linked = makeHome();
  mkdirSync(join(linked, 'data/com.quillorn.app'), { recursive: true });
  writeFileSync(join(linked, 'elsewhere.json'), '{}');
  symlinkSync(join(linked, 'elsewhere.json'), join(linked, 'data/com.quillorn.app/store.json'));

  const cases = [
    {
      name: 'no data folder',
      env: environmentFor(blocked),
      message: `Failed to setup app: the data folder "${join(blocked, 'data/com.quillorn.app')}" cannot be created: Not a directory`,
    },
    {
      name: 'no profile folder',
      env: environmentFor(half),
      message: `Failed to setup app: the data folder "${join(half, 'data/com.quillorn.app/web-data')}" cannot be created: Not a directory`,
    },
    {
      name: 'a store file leading out',
      env: environmentFor(linked),
      message: 'Failed to setup app: the path "store.json" leads out of the application\'s data folder',
    },
  ];
  for (const { name, env, message } of cases) {
    const { child, ended } = start(env);
    try {
      const dialog = await waitFor(shownDialog, { what: `the dialog (${name})`, timeoutMs: 20_000 });
      const size = await windowSize(dialog);
      assert.ok(size.width < 1200 && size.height < 800, `${name}: a dialog, not the main window: ${JSON.stringify(size)}`);
      assert.equal(child.exitCode, null, `${name}: the app waits for the dialog to be closed`);
      await run('xdotool', ['windowfocus', '--sync', dialog]);
      await run('xdotool', ['key', 'Return']);
      const { code, signal, stderr } = await ended;
      assert.deepEqual({ code, signal }, { code: null, signal: 'SIGABRT' }, name);
      assert.ok(stderr.split('\n').includes(message), `${name}: ${stderr}`);
    } finally {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    }
  }
});

test('without a display there is no dialog: the message on standard error and an abnormal end', async () => {
  const ended = await runDirectly(releaseApp, environmentFor(makeHome(), { DISPLAY: undefined, WAYLAND_DISPLAY: undefined }));
  assert.deepEqual(ended, {
    code: null,
    signal: 'SIGABRT',
    stderr: 'error while running Quillorn: no graphical display to open (neither DISPLAY nor WAYLAND_DISPLAY is set)\n',
  });
});

test('SIGTERM and SIGINT end the app like closing its window: store.json written, status 0', async () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    const home = makeHome();
    const folder = join(home, 'data/com.quillorn.app');
    const { child, ended } = start(environmentFor(home));
    try {
      // The web view's profile appears once the window and its web view exist.
      await waitFor(() => existsSync(join(folder, 'web-data/storage')), { what: `the web view to start (${signal})`, timeoutMs: 20_000 });
      child.kill(signal);
      const { code, signal: killedBy, stderr } = await ended;
      assert.deepEqual({ code, signal: killedBy }, { code: 0, signal: null }, `${signal}: ${stderr}`);
      assert.equal(readFileSync(join(folder, 'store.json'), 'utf8'), '{}', signal);
    } finally {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    }
  }
});
