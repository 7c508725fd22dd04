import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { test } from 'node:test';
import { appEnvironment, closeWindowTool, makeHome, releaseApp, waitFor } from './harness.mjs';

// The shipped executable, without WebDriver: its window closed the way a window
// manager's close button closes it.
test('the release app runs as "quillorn", opens a 1200 × 800 window with its icons, and a close request ends it with status 0', async () => {
  const home = makeHome();
  const env = appEnvironment(home);
  const app = spawn(releaseApp, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  app.stderr.on('data', (chunk) => (stderr += chunk));
  const ended = new Promise((resolve) => app.once('exit', (code, signal) => resolve({ code, signal })));
  try {
    // ps, top and the system monitor show this name; naming a thread can change it.
    await waitFor(() => existsSync(join(home, 'data/com.quillorn.app/web-data/storage')), { what: 'the web view to start' });
    assert.equal(readFileSync(`/proc/${app.pid}/comm`, 'utf8'), 'quillorn\n');
    const { stdout } = await promisify(execFile)(closeWindowTool, ['Quillorn'], { env: { DISPLAY: process.env.DISPLAY } });
    const [size, ...icons] = stdout.trim().split('\n');
    assert.equal(size, '1200x800');
    assert.deepEqual(icons, [16, 24, 32, 48, 64, 72, 96, 128, 256].map((pixels) => `icon ${pixels}x${pixels}`));
    assert.deepEqual(await ended, { code: 0, signal: null }, stderr);
    assert.ok(existsSync(join(home, 'data/com.quillorn.app/web-data')), 'the profile lives in the data folder');
  } finally {
    if (app.exitCode === null && app.signalCode === null) {
      app.kill('SIGTERM');
      await ended;
    }
  }
});
