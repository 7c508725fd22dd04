// Starts WebKitWebDriver on a free port, runs the real-app tests one file at a time and
// stops the driver again. Expects a display (run.sh provides one under Xvfb).

import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:net';
import { basename, join } from 'node:path';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';
import { setTimeout as sleep } from 'node:timers/promises';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startDriver() {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'ignore', 'inherit'] });
  const url = `http://127.0.0.1:${port}`;
  for (let tries = 0; tries < 100; ++tries) {
    try {
      const response = await fetch(`${url}/status`);
      if (response.ok) return { driver, url };
    } catch {}
    await sleep(100);
  }
  driver.kill();
  throw new Error('WebKitWebDriver did not start');
}

// Every home folder the tests make goes under one temporary folder, removed at the end.
const scratch = mkdtempSync(join(tmpdir(), 'quillorn-app-tests-'));
process.env.TMPDIR = scratch;

const { driver, url } = await startDriver();
process.env.QUILLORN_WEBDRIVER_URL = url;

const only = process.argv.slice(2);
const files = readdirSync(import.meta.dirname)
  .filter((name) => name.endsWith('.test.mjs'))
  .filter((name) => only.length === 0 || only.some((wanted) => name.includes(wanted)))
  .sort()
  .map((name) => join(import.meta.dirname, name));

// A file's whole run must end within its limit. The full student journey launches the app
// three times and downloads and syncs a course, so it gets longer than the rest.
const LONGER_LIMITS = { 'student-journey.test.mjs': 600_000 };
const limitOf = (file) => LONGER_LIMITS[basename(file)] ?? 120_000;

let passed = 0;
let failed = 0;
for (const timeout of [...new Set(files.map(limitOf))]) {
  const stream = run({ files: files.filter((file) => limitOf(file) === timeout), concurrency: 1, timeout });
  stream.on('test:pass', (event) => {
    if (event.details.type !== 'suite') passed += 1;
  });
  stream.on('test:fail', (event) => {
    if (event.details.type !== 'suite') failed += 1;
  });
  const report = stream.compose(spec);
  report.pipe(process.stdout, { end: false });
  await new Promise((resolve) => report.once('end', resolve));
}

driver.kill();
await new Promise((resolve) => (driver.exitCode !== null ? resolve() : driver.once('exit', resolve)));
// Web processes of a killed app may still be writing their caches for a moment.
rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
console.log(`\n${passed} passed, ${failed} failed`);
process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
