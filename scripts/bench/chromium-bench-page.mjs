// A bench page in Debian's Chromium: a script under scripts/bench/ bundled for the browser and
// loaded on an origin of its own for every measurement. The page is routed (no server), so
// each measurement starts with empty storage and inherits nothing from the one before.
import { chromium } from '@playwright/test';
import { build } from 'esbuild';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { chromiumArgs, chromiumExecutable } from '../../tests/chromium-launch.mjs';
import { repoDir } from './bench-options.mjs';
import { childrenCpuMilliseconds } from './process-cpu.mjs';

// The page's script, minified as the portal's own build is; `extra` adds esbuild options
// (JSX, defines) the page needs.
export async function bundleBenchPage(entry, extra = {}) {
  const bundled = await build({
    entryPoints: [path.join(repoDir, entry)],
    bundle: true,
    format: 'esm',
    target: ['es2022', 'chrome110'],
    minify: true,
    write: false,
    logLevel: 'warning',
    ...extra,
  });
  return bundled.outputFiles[0].text;
}

// Chromium on a persistent profile, so that databases live on disk as the app's do; `close`
// also removes the profile.
export async function launchBenchBrowser(profilePrefix) {
  const profileDir = await mkdtemp(path.join(os.tmpdir(), profilePrefix));
  const context = await chromium.launchPersistentContext(profileDir, { executablePath: chromiumExecutable, args: chromiumArgs });
  return {
    context,
    async close() {
      await context.close();
      await rm(profileDir, { recursive: true, force: true });
    },
  };
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the browser's processes together use under 5% of one core for two seconds in a
// row (its database has finished compacting what the page wrote), or a minute has passed.
const QUIET_SHARE = 0.05;
export async function waitForQuietBrowser() {
  const deadline = Date.now() + 60_000;
  let quietSeconds = 0;
  let before = childrenCpuMilliseconds();
  while (quietSeconds < 2 && Date.now() < deadline) {
    await pause(1_000);
    const now = childrenCpuMilliseconds();
    quietSeconds = now - before < 1_000 * QUIET_SHARE ? quietSeconds + 1 : 0;
    before = now;
  }
}

// Returns `measure(workload, side)`: the milliseconds the page's `runBenchmark(workload, side)`
// reports, on a new origin `${hostPrefix}N.localhost`. `prepare(page)` may add routes of its own.
// With `cpu`, it returns { wall, cpu }: cpu is the browser's CPU time, all its processes summed,
// between the page's calls of `benchCpuMark('start')` and `benchCpuMark('end')`.
export function benchPageMeasurer(context, script, { hostPrefix, prepare = async () => {}, cpu = false }) {
  let originCounter = 0;
  return async function measure(workload, side) {
    originCounter += 1;
    // Lets the browser finish writing the previous measurement's data before the next one starts.
    await pause(1_000);
    const page = await context.newPage();
    await page.route('**/__bench.js', (route) => route.fulfill({ status: 200, contentType: 'text/javascript', body: script }));
    await page.route('**/__bench.html', (route) =>
      route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><meta charset="utf-8"><script type="module" src="/__bench.js"></script>' }),
    );
    await prepare(page);
    const marks = {};
    await page.exposeFunction('benchCpuMark', (phase) => {
      marks[phase] = childrenCpuMilliseconds();
    });
    if (cpu) await page.exposeFunction('benchWaitQuiet', waitForQuietBrowser);
    await page.goto(`http://${hostPrefix}${originCounter}.localhost/__bench.html`);
    await page.waitForFunction(() => typeof window.runBenchmark === 'function');
    const milliseconds = await page.evaluate(([name, which]) => window.runBenchmark(name, which), [workload, side]);
    await page.close();
    if (!cpu) return milliseconds;
    if (marks.start === undefined || marks.end === undefined) throw new Error(`${workload} marked no CPU time`);
    return { wall: milliseconds, cpu: marks.end - marks.start };
  };
}
