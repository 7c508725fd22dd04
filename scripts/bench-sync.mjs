#!/usr/bin/env node
// Measures synchronisation and the progress page against plain code doing the same work, in
// Debian's Chromium, and prints per workload the median times, their ratio and the ratio of
// every repetition. Not a test: the figures vary with the machine; what counts is the ratio of
// two sides measured alternately in the same run.
//
//   node scripts/bench-sync.mjs [repetitions] [WORKLOAD]... [--quick] [--rows]   (default 7, quick 3; every workload unless named)
//     --rows  prints JSON rows for scripts/bench.sh (progress on stderr)
//
// Every measurement runs on a page of its own origin (routed, no server), so each starts with
// empty storage. The uploads are answered by the script itself, the same way for both sides.
import { measureAlternately } from './bench/alternating-rounds.mjs';
import { benchOptions } from './bench/bench-options.mjs';
import { comparedRow, median, roundRatios } from './bench/bench-rows.mjs';
import { benchPageMeasurer, bundleBenchPage, launchBenchBrowser } from './bench/chromium-bench-page.mjs';

const { args: options, asRows, quick, counts, say } = benchOptions();
const repetitions = counts[0] ?? (quick ? 3 : 7);
// Name, description, aim on the ratio (null: none).
const workloads = [
  ['syncAll', 'syncAll: 10,000 unsent progress rows and 1,000 results read, uploaded, marked (plain: index read, fetch, one put per row)', 1.25],
  ['progressShow', 'progress page: 10 courses, 10,000 records, 1,000 results, from mounting to every row drawn (plain: fresh read, compute, draw)', 1.25],
  ['progressUpdate', 'progress page: one new record, from its write to its row drawn (plain: write, fresh read of all, compute, draw)', null],
];

const script = await bundleBenchPage('scripts/bench/sync-bench-page.tsx', {
  jsx: 'automatic',
  jsxImportSource: 'preact',
  loader: { '.css': 'empty' },
  define: { __QUILLORN_SERVER_URL__: JSON.stringify('https://content-server.invalid/documents/api') },
});
const browser = await launchBenchBrowser('quillorn-sync-bench-');
const measure = benchPageMeasurer(browser.context, script, {
  hostPrefix: 'sync-bench-',
  // Also the browser's CPU time over the measured work, which a busy machine disturbs less.
  cpu: true,
  // The uploads, answered the same way for both sides.
  prepare: (page) =>
    page.route('**/documents/api/**', async (route) => {
      const body = route.request().postDataJSON();
      const received = (body.progress ?? body.results ?? []).length;
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ data: { received } }) });
    }),
});

const format = (ms) => ms.toFixed(ms < 10 ? 2 : 1).padStart(9);

say(`/usr/bin/chromium, on-disk profile, ${repetitions} repetitions per side, medians in ms\n`);
say(`${'workload'.padEnd(20)} ${'portal'.padStart(9)} ${'plain'.padStart(9)}  ratio  (per-repetition ratios; min-max)`);
// Workload names among the arguments run only those.
const chosen = workloads.filter(([name]) => !options.some((arg) => workloads.some(([known]) => known === arg)) || options.includes(name));
for (const [workload, description, aim] of chosen) {
  const rounds = await measureAlternately(repetitions, ['portal', 'plain'], (side) => measure(workload, side));
  for (const figure of ['wall', 'cpu']) {
    const portal = rounds.portal.map((round) => round[figure]);
    const plain = rounds.plain.map((round) => round[figure]);
    const ratios = roundRatios(portal, plain);
    const what = figure === 'wall' ? `${description}, wall-clock time` : `${description}, the browser's CPU time`;
    if (asRows) console.log(JSON.stringify(comparedRow(what, 'ms', portal, plain, aim)));
    say(
      `${`${workload} ${figure}`.padEnd(20)} ${format(median(portal))} ${format(median(plain))}  ${median(ratios).toFixed(2)}x  (${ratios
        .map((r) => r.toFixed(2))
        .join(' ')}; ${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`,
    );
  }
  say(`${''.padEnd(20)} ${description}`);
}
await browser.close();
