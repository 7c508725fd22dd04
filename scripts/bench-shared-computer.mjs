#!/usr/bin/env node
// Measures whether the signed-in student's work gets slower because other students share the
// computer: syncAll and the progress page with ten students' rows stored (10,000 progress
// records and 1,000 results each) against the same with the signed-in student's rows alone,
// in Debian's Chromium, alternating the two sides round by round. Not a test: what counts is
// the ratio of the two sides measured in the same run, and its spread. Each round is measured
// twice over: wall-clock time, and the CPU time of all the browser's processes, which a
// machine busy with other work inflates far less.
//
//   node scripts/bench-shared-computer.mjs [repetitions] [--quick] [--rows]   (default 5, quick 3)
//     --rows  prints JSON rows for scripts/bench.sh (progress on stderr)
import { measureAlternately } from './bench/alternating-rounds.mjs';
import { benchOptions } from './bench/bench-options.mjs';
import { comparedRow, median, roundRatios } from './bench/bench-rows.mjs';
import { benchPageMeasurer, bundleBenchPage, launchBenchBrowser } from './bench/chromium-bench-page.mjs';

const { asRows, quick, counts, say } = benchOptions();
const repetitions = counts[0] ?? (quick ? 3 : 5);
const workloads = [
  ['syncAll', 'syncAll with ten students\' rows on the computer (10,000 progress rows and 1,000 results each, all unsent) against one student\'s alone', 1.2],
  ['progressShow', 'progress page with ten students\' rows on the computer (10,000 records and 1,000 results each, 10 courses) against one student\'s alone, mounting to every row drawn', 1.2],
];

const script = await bundleBenchPage('scripts/bench/sync-bench-page.tsx', {
  jsx: 'automatic',
  jsxImportSource: 'preact',
  loader: { '.css': 'empty' },
  define: { __QUILLORN_SERVER_URL__: JSON.stringify('https://content-server.invalid/documents/api') },
});
const browser = await launchBenchBrowser('quillorn-shared-bench-');
const measure = benchPageMeasurer(browser.context, script, {
  hostPrefix: 'shared-bench-',
  cpu: true,
  prepare: (page) =>
    page.route('**/documents/api/**', async (route) => {
      const body = route.request().postDataJSON();
      const received = (body.progress ?? body.results ?? []).length;
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ data: { received } }) });
    }),
});

const format = (ms) => ms.toFixed(ms < 10 ? 2 : 1).padStart(9);

say(`/usr/bin/chromium, on-disk profile, ${repetitions} repetitions per side, medians in ms\n`);
say(`${'workload'.padEnd(19)} ${'shared'.padStart(9)} ${'alone'.padStart(9)}  ratio  (per-repetition ratios; min-max)`);
for (const [workload, description, aim] of workloads) {
  const rounds = await measureAlternately(repetitions, ['shared', 'alone'], (side) => measure(workload, side));
  for (const figure of ['wall', 'cpu']) {
    const shared = rounds.shared.map((round) => round[figure]);
    const alone = rounds.alone.map((round) => round[figure]);
    const ratios = roundRatios(shared, alone);
    const what = figure === 'wall' ? `${description}, wall-clock time` : `${description}, the browser's CPU time`;
    if (asRows) console.log(JSON.stringify(comparedRow(what, 'ms', shared, alone, aim)));
    say(
      `${`${workload} ${figure}`.padEnd(19)} ${format(median(shared))} ${format(median(alone))}  ${median(ratios).toFixed(2)}x  (${ratios
        .map((r) => r.toFixed(2))
        .join(' ')}; ${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`,
    );
  }
  say(`${''.padEnd(19)} ${description}`);
}
await browser.close();
