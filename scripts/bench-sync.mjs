#!/usr/bin/env node
// Measures synchronisation and the progress page against plain code doing the same work, in
// Debian's Chromium, and prints per workload the median times, their ratio and the ratio of
// every repetition. Not a test: the figures vary with the machine; what counts is the ratio of
// two sides measured alternately in the same run.
//
//   node scripts/bench-sync.mjs [repetitions] [--quick] [--rows]   (default 7, quick 3)
//     --rows  prints JSON rows for scripts/bench.sh (progress on stderr)
//
// Every measurement runs on a page of its own origin (routed, no server), so each starts with
// empty storage. The uploads are answered by the script itself, the same way for both sides.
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
// Name, description, aim on the ratio (null: none).
const workloads = [
  ['syncAll', 'syncAll: 10,000 unsent progress rows and 1,000 results read, uploaded, marked (plain: index read, fetch, one put per row)', 1.25],
  ['progressShow', 'progress page: 10 courses, 10,000 records, 1,000 results, from mounting to every row drawn (plain: fresh read, compute, draw)', null],
  ['progressUpdate', 'progress page: one new record, from its write to its row drawn (plain: write, fresh read of all, compute, draw)', null],
];

const bundled = await build({
  entryPoints: [path.join(repoDir, 'scripts/bench/sync-bench-page.tsx')],
  bundle: true,
  format: 'esm',
  target: ['es2022', 'chrome110'],
  minify: true,
  write: false,
  jsx: 'automatic',
  jsxImportSource: 'preact',
  loader: { '.css': 'empty' },
  define: { __QUILLORN_SERVER_URL__: JSON.stringify('https://content-server.invalid/documents/api') },
  logLevel: 'warning',
});
const script = bundled.outputFiles[0].text;

const profileDir = await mkdtemp(path.join(os.tmpdir(), 'quillorn-sync-bench-'));
const context = await chromium.launchPersistentContext(profileDir, { executablePath: chromiumExecutable, args: chromiumArgs });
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
  await page.route('**/documents/api/**', async (route) => {
    const body = route.request().postDataJSON();
    const received = (body.progress ?? body.results ?? []).length;
    await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ data: { received } }) });
  });
  await page.goto(`http://sync-bench-${originCounter}.localhost/__bench.html`);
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
const format = (ms) => ms.toFixed(ms < 10 ? 2 : 1).padStart(9);

say(`/usr/bin/chromium, on-disk profile, ${repetitions} repetitions per side, medians in ms\n`);
say(`${'workload'.padEnd(15)} ${'portal'.padStart(9)} ${'plain'.padStart(9)}  ratio  (per-repetition ratios; min-max)`);
for (const [workload, description, aim] of workloads) {
  const times = { portal: [], plain: [] };
  // One unmeasured round each, so the browser's first-use costs hit neither side.
  await measure(workload, 'plain');
  await measure(workload, 'portal');
  for (let repetition = 0; repetition < repetitions; repetition += 1) {
    const order = repetition % 2 === 0 ? ['portal', 'plain'] : ['plain', 'portal'];
    for (const side of order) times[side].push(await measure(workload, side));
  }
  const ratios = times.portal.map((ms, i) => ms / times.plain[i]);
  if (asRows) {
    const sorted = [...ratios].sort((a, b) => a - b);
    const at = (q) => {
      const position = (sorted.length - 1) * q;
      const below = Math.floor(position);
      return sorted[below] + (sorted[Math.min(below + 1, sorted.length - 1)] - sorted[below]) * (position - below);
    };
    console.log(JSON.stringify({
      measure: description,
      unit: 'ms',
      ours: median(times.portal),
      floor: median(times.plain),
      ratio: median(ratios),
      spread: sorted.length < 2 ? null : sorted.length < 4 ? sorted.at(-1) - sorted[0] : at(0.75) - at(0.25),
      aim,
    }));
  }
  say(
    `${workload.padEnd(15)} ${format(median(times.portal))} ${format(median(times.plain))}  ${(median(times.portal) / median(times.plain)).toFixed(2)}x  (${ratios
      .map((r) => r.toFixed(2))
      .join(' ')}; ${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`,
  );
  say(`${''.padEnd(15)} ${description}`);
}
await context.close();
await rm(profileDir, { recursive: true, force: true });
