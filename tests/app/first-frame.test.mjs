import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { test } from 'node:test';
import { appEnvironment, closeWindowTool, makeHome, releaseApp, root, waitFor } from './harness.mjs';
import { processTree } from '../process-tree.mjs';

const startupProbe = join(root, 'build/shell/bench/quillorn-startup-probe');
const windowPixelsTool = join(root, 'build/shell/tests/window-pixels');

// The page colour as the portal's styles define it; the window must show the same.
const pageColour = /--color-page:\s*(#[0-9a-f]{6})/i.exec(readFileSync(join(root, 'portal/views/style/tokens.css'), 'utf8'))[1].toLowerCase();

function start(executable) {
  const app = spawn(executable, [], { env: appEnvironment(makeHome()), stdio: ['ignore', 'pipe', 'pipe'] });
  app.output = '';
  app.stdout.on('data', (chunk) => (app.output += chunk));
  app.stderr.on('data', (chunk) => (app.output += chunk));
  app.ended = new Promise((resolve) => app.once('exit', (code, signal) => resolve({ code, signal })));
  return app;
}

async function stop(app) {
  if (app.exitCode === null && app.signalCode === null) {
    app.kill('SIGCONT');
    app.kill('SIGTERM');
  }
  await app.ended;
}

// What the window shows on the screen: its colours with their pixel counts, most first.
async function windowColours() {
  const { stdout } = await promisify(execFile)(windowPixelsTool, ['Quillorn'], { env: { DISPLAY: process.env.DISPLAY } });
  const [, ...lines] = stdout.trim().split('\n');
  return lines.map((line) => {
    const [colour, count] = line.split(' ');
    return { colour, count: Number(count) };
  });
}

function descendants(pid) {
  return processTree(pid).slice(1);
}

const commandName = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

test('the first frame after the portal has run shows the sign-in card, not an empty page', async () => {
  const app = start(startupProbe);
  try {
    const line = await waitFor(() => /startup-probe-heading (.*)/.exec(app.output), { timeoutMs: 30_000, what: 'the first frame after the portal ran' });
    assert.equal(JSON.parse(line[1]), 'Sign in');
  } finally {
    await stop(app);
  }
});

test('until the page draws its first frame the window shows the page colour', async () => {
  const app = start(releaseApp);
  let webProcess = null;
  try {
    // Holding the page's process still keeps the window at "before the first frame" for
    // as long as the check takes.
    webProcess = await waitFor(() => descendants(app.pid).find((pid) => commandName(pid).startsWith('WebKitWebProces')), {
      timeoutMs: 20_000,
      what: 'the web process to start',
    });
    process.kill(webProcess, 'SIGSTOP');

    const before = await waitFor(
      async () => {
        const colours = await windowColours();
        // A window not yet drawn by the toolkit reads as black.
        return colours.length && colours[0].colour !== '#000000' ? colours : null;
      },
      { what: 'the window to be drawn' },
    );
    assert.deepEqual(before.map(({ colour }) => colour), [pageColour], 'only the page colour before the first frame');

    process.kill(webProcess, 'SIGCONT');
    webProcess = null;
    // The sign-in card is white on the page colour: the page has drawn.
    const after = await waitFor(
      async () => {
        const colours = await windowColours();
        return colours.some(({ colour, count }) => colour === '#ffffff' && count > 10_000) ? colours : null;
      },
      { timeoutMs: 30_000, what: 'the sign-in card to be drawn' },
    );
    assert.equal(after[0].colour, pageColour, 'the page colour is still the background around the card');

    await promisify(execFile)(closeWindowTool, ['Quillorn'], { env: { DISPLAY: process.env.DISPLAY } });
    assert.deepEqual(await app.ended, { code: 0, signal: null }, app.output);
  } finally {
    if (webProcess) process.kill(webProcess, 'SIGCONT');
    await stop(app);
  }
});
