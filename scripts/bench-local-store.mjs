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
import { measureAlternately } from './bench/alternating-rounds.mjs';
import { benchOptions } from './bench/bench-options.mjs';
import { comparedRow, median, roundRatios } from './bench/bench-rows.mjs';
import { benchPageMeasurer, bundleBenchPage, launchBenchBrowser } from './bench/chromium-bench-page.mjs';

const { asRows, quick, counts, say } = benchOptions();
const repetitions = counts[0] ?? (quick ? 3 : 7);
const workloads = [
  ['storeBundle', 'one transaction: course, 2,000 lessons, 10,000 questions, 40,000 answers'],
  ['liveProgress', 'live list of 10,000 progress rows: commit of a new row to delivered list (median of 5 per page)'],
  ['markSynced', 'modify: synced set to 1 on 10,000 rows'],
];

const script = await bundleBenchPage('scripts/bench/local-store-bench-page.ts');
const browser = await launchBenchBrowser('quillorn-store-bench-');
const measure = benchPageMeasurer(browser.context, script, { hostPrefix: 'bench-' });

const format = (ms) => ms.toFixed(ms < 10 ? 2 : 1).padStart(8);

say(`/usr/bin/chromium, on-disk profile, ${repetitions} repetitions per side, medians in ms\n`);
say(`${'workload'.padEnd(14)} ${'store'.padStart(8)} ${'raw'.padStart(8)}  ratio  (per-repetition ratios)`);
for (const [workload, description] of workloads) {
  const times = await measureAlternately(repetitions, ['store', 'raw'], (side) => measure(workload, side));
  const ratios = roundRatios(times.store, times.raw);
  if (asRows) console.log(JSON.stringify(comparedRow(`local store: ${description}`, 'ms', times.store, times.raw, 1.3)));
  say(
    `${workload.padEnd(14)} ${format(median(times.store))} ${format(median(times.raw))}  ${(median(times.store) / median(times.raw)).toFixed(2)}x  (${ratios.map((r) => r.toFixed(2)).join(' ')})`,
  );
  say(`${''.padEnd(14)} ${description}`);
}
await browser.close();
