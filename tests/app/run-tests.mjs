// Starts WebKitWebDriver on a free port, runs the real-app tests one file at a time and
// stops the driver again. Expects a display (run.sh provides one under Xvfb).

import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { run } from 'node:test';
import { spec as treeReporter } from 'node:test/reporters';
import { startWebDriver } from './webdriver-process.mjs';

// Every home folder the tests make goes under one temporary folder, removed at the end.
const scratch = mkdtempSync(join(tmpdir(), 'quillorn-app-tests-'));
process.env.TMPDIR = scratch;

const { driver, url } = await startWebDriver();
process.env.QUILLORN_WEBDRIVER_URL = url;

const only = process.argv.slice(2);
const files = readdirSync(import.meta.dirname)
  .filter((name) => name.endsWith('.test.mjs'))
  .filter((name) => only.length === 0 || only.some((wanted) => name.includes(wanted)))
  .sort()
  .map((name) => join(import.meta.dirname, name));

// A file's whole run must end within its limit. The full student journey launches the app
// three times and downloads and syncs a course, so it gets longer than the rest; the walk
// through a lesson's players reads the accessibility tree at every Tab stop. The keyboard
// journey takes up to two minutes on a loaded machine, and its own waits must be able to
// fail with their message before the file's limit cuts it off.
const LONGER_LIMITS = { 'student-journey.test.mjs': 600_000, 'keyboard-journey.test.mjs': 300_000, 'media-tab-stops.test.mjs': 300_000 };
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
  const report = stream.compose(treeReporter);
  report.pipe(process.stdout, { end: false });
  await new Promise((resolve) => report.once('end', resolve));
}

driver.kill();
await new Promise((resolve) => (driver.exitCode !== null ? resolve() : driver.once('exit', resolve)));
// Web processes of a killed app may still be writing their caches for a moment.
rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
console.log(`\n${passed} passed, ${failed} failed`);
process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
