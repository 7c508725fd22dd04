#!/usr/bin/env node
// Measures the local store against plain IndexedDB code doing the same work, in Debian's
// Chromium, and prints per workload the median times and their ratio. Not a test: the figures
// vary with the machine; the ratio of two sides measured in the same run is what counts.
//
//   node scripts/bench-local-store.mjs [repetitions] [--quick] [--rows]   (default 7, quick 3)
//     --rows  prints JSON rows for scripts/bench.sh (progress on stderr)
//
// Every measurement runs on a page of its own origin (routed, no server), so each starts
// with empty storage; the two sides alternate which goes first.
import { chromium } from '@playwright/test';
import { chromiumArgs, chromiumExecutable } from '../tests/chromium-launch.mjs';
import { build } from 'esbuild';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoDir = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const options = process.argv.slice(2);
const asRows = options.includes('--rows');
const repetitions = Number(options.find((option) => /^\d+$/.test(option)) ?? (options.includes('--quick') ? 3 : 7));
// With --rows, stdout carries only the rows.
const say = asRows ? (...parts) => console.error(...parts) : (...parts) => console.log(...parts);
const workloads = [
  ['storeBundle', 'one transaction: course, 2,000 lessons, 10,000 questions, 40,000 answers'],
  ['liveProgress', 'live list of 10,000 progress rows: commit of a new row to delivered list (median of 5 per page)'],
  ['markSynced', 'modify: synced set to 1 on 10,000 rows'],
];

const bundled = await build({
  entryPoints: [path.join(repoDir, 'scripts/bench/local-store-bench-page.ts')],
  bundle: true,
  format: 'esm',
  target: ['es2022', 'chrome110'],
  minify: true,
  write: false,
  logLevel: 'warning',
});
const script = bundled.outputFiles[0].text;

// A persistent profile, so that the databases live on disk as the app's do; it is removed at the end.
const profileDir = await mkdtemp(path.join(os.tmpdir(), 'quillorn-store-bench-'));
const context = await chromium.launchPersistentContext(profileDir, {
  executablePath: chromiumExecutable,
  args: chromiumArgs,
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let originCounter = 0;
async function measure(workload, side) {
  originCounter += 1;
  // Lets the browser finish writing the previous measurement's data before the next one starts.
  await pause(1_000);
  const page = await context.newPage();
  await page.route('**/__bench.js', (route) => route.fulfill({ status: 200, contentType: 'text/javascript', body: script }));
  await page.route('**/__bench.html', (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><meta charset="utf-8"><script type="module" src="/__bench.js"></script>' }),
  );
  await page.goto(`http://bench-${originCounter}.localhost/__bench.html`);
  await page.waitForFunction(() => typeof window.runBenchmark === 'function');
  const milliseconds = await page.evaluate(([name, which]) => window.runBenchmark(name, which), [workload, side]);
  await page.close();
  return milliseconds;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const format = (ms) => ms.toFixed(ms < 10 ? 2 : 1).padStart(8);

say(`/usr/bin/chromium, on-disk profile, ${repetitions} repetitions per side, medians in ms\n`);
say(`${'workload'.padEnd(14)} ${'store'.padStart(8)} ${'raw'.padStart(8)}  ratio  (per-repetition ratios)`);
for (const [workload, description] of workloads) {
  const times = { store: [], raw: [] };
  // One unmeasured round each, so that the browser's first-use costs hit neither side.
  await measure(workload, 'raw');
  await measure(workload, 'store');
  for (let repetition = 0; repetition < repetitions; repetition += 1) {
    const order = repetition % 2 === 0 ? ['store', 'raw'] : ['raw', 'store'];
    for (const side of order) times[side].push(await measure(workload, side));
  }
  const ratios = times.store.map((ms, i) => ms / times.raw[i]);
  if (asRows) {
    const sorted = [...ratios].sort((a, b) => a - b);
    const at = (q) => {
      const position = (sorted.length - 1) * q;
      const below = Math.floor(position);
      return sorted[below] + (sorted[Math.min(below + 1, sorted.length - 1)] - sorted[below]) * (position - below);
    };
    console.log(JSON.stringify({
      measure: `local store: ${description}`,
      unit: 'ms',
      ours: median(times.store),
      floor: median(times.raw),
      ratio: median(ratios),
      spread: sorted.length < 4 ? sorted.at(-1) - sorted[0] : at(0.75) - at(0.25),
      aim: 1.3,
    }));
  }
  say(
    `${workload.padEnd(14)} ${format(median(times.store))} ${format(median(times.raw))}  ${(median(times.store) / median(times.raw)).toFixed(2)}x  (${ratios.map((r) => r.toFixed(2)).join(' ')})`,
  );
  say(`${''.padEnd(14)} ${description}`);
}
await context.close();
await rm(profileDir, { recursive: true, force: true });
