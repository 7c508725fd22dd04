#!/usr/bin/env node
// Measures "Remove download" of a downloaded 38-file course against plain code deleting the
// same rows and response cache entries, in Debian's Chromium, and prints the median times and
// their ratio. Not a test: the ratio of two sides measured in the same run is what counts.
//
//   node scripts/bench-remove-download.mjs [repetitions] [--quick] [--rows]   (default 9, quick 3)
//     --rows  prints JSON rows for scripts/bench.sh (progress on stderr)
//
// Each measurement runs on a page of its own origin, so each starts with empty storage; the
// two sides alternate which goes first.
import { measureAlternately } from './bench/alternating-rounds.mjs';
import { benchOptions } from './bench/bench-options.mjs';
import { comparedRow, median, roundRatios } from './bench/bench-rows.mjs';
import { benchPageMeasurer, bundleBenchPage, launchBenchBrowser } from './bench/chromium-bench-page.mjs';

const { asRows, quick, counts, say } = benchOptions();
const repetitions = counts[0] ?? (quick ? 3 : 9);

// The media cache's module reads the server address the portal is built with; none is asked.
const script = await bundleBenchPage('scripts/bench/remove-download-bench-page.ts', { define: { __QUILLORN_SERVER_URL__: JSON.stringify('https://cms.example/documents/api') } });
const browser = await launchBenchBrowser('quillorn-removal-bench-');
const measureOnce = benchPageMeasurer(browser.context, script, { hostPrefix: 'removal-', cpu: true });
const measure = async (workload, side) => (await measureOnce(workload, side)).wall;

say(`/usr/bin/chromium, on-disk profile, ${repetitions} rounds, alternating`);
const workloads = [
  ['remove', 'remove download: 38-file course (38 lessons, 200 questions, 800 answers, 38 files of 256 KB in both tiers)', 1.25],
  ['records', 'remove download, records only (the response cache left alone on both sides)', null],
];
for (const [workload, description, aim] of workloads) {
  const times = await measureAlternately(repetitions, ['ours', 'raw'], (side) => measure(workload, side));
  const ratios = roundRatios(times.ours, times.raw);
  if (asRows) console.log(JSON.stringify(comparedRow(description, 'ms', times.ours, times.raw, aim)));
  say(`${workload}: ours ${median(times.ours).toFixed(1)} ms, by hand ${median(times.raw).toFixed(1)} ms, ratio ${(median(times.ours) / median(times.raw)).toFixed(2)}x`);
  say(`  per-round ratios: ${ratios.map((r) => r.toFixed(2)).join(' ')}`);
}
await browser.close();
