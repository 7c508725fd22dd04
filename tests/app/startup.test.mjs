import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createConnection } from 'node:net';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { test } from 'node:test';
import { makeHome, releaseApp, testApp, waitFor } from './harness.mjs';
import { freePort } from './webdriver-process.mjs';

function environmentFor(home, extra = {}) {
  const env = { PATH: process.env.PATH, DISPLAY: process.env.DISPLAY, XAUTHORITY: process.env.XAUTHORITY };
  Object.assign(env, { HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config'), XDG_CACHE_HOME: join(home, 'cache') });
  for (const [name, value] of Object.entries(extra)) {
    if (value === undefined) delete env[name];
    else env[name] = value;
  }
  return env;
}


const accepts = (port) =>
  new Promise((resolve) => {
    const socket = createConnection({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });

// Starts an app with the remote-inspector variable set and reports whether anything
// listens on that port once its page is up.
async function inspectorListens(executable) {
  const home = makeHome();
  const port = await freePort();
  const app = spawn(executable, [], { env: environmentFor(home, { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}` }), stdio: 'ignore' });
  try {
    await waitFor(() => existsSync(join(home, 'data/com.quillorn.app/web-data/storage')), { what: 'the web view to start' });
    for (let attempt = 0; attempt < 20; ++attempt) {
      if (await accepts(port)) return true;
      await sleep(150);
    }
    return false;
  } finally {
    const ended = new Promise((resolve) => (app.exitCode !== null || app.signalCode !== null ? resolve() : app.once('exit', resolve)));
    app.kill('SIGTERM');
    await ended;
  }
}

test('the release build opens no remote inspector even when asked to by the environment', async () => {
  assert.equal(await inspectorListens(testApp), true, 'the test build listens, so the check can see a listener');
  assert.equal(await inspectorListens(releaseApp), false);
});
