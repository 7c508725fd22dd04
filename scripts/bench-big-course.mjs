#!/usr/bin/env node
// Measures the portal on the demo server's generated big course (5,000 lessons, 20,000
// questions, 80,000 answer choices, a 14.6 MB bundle) in Debian's Chromium with no DevTools client attached: its download and
// a Sync against plain code doing the same request and writes, its course page and the first
// question of its assessment against the 4-lesson course 7, and the longest main-thread task
// of each (long-task entries). Not a test: the figures vary with the machine; ratios of two
// sides measured alternately in the same run are what count.
//
//   node scripts/bench-big-course.mjs [repetitions] [lessons] [--quick] [--rows]
//     repetitions  rounds per comparison (default 5, quick 2)
//     lessons      size of the big course (default 5000)
//     --rows       prints JSON rows for scripts/bench.sh (progress on stderr)
//     --phases=download,sync,views  only these (all by default)
import { build } from 'esbuild';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import { measureAlternately } from './bench/alternating-rounds.mjs';
import { benchOptions, repoDir } from './bench/bench-options.mjs';
import { comparedRow, median, roundRatios, spreadOf } from './bench/bench-rows.mjs';
import { bundleBenchPage, waitForQuietBrowser } from './bench/chromium-bench-page.mjs';
import { startBenchPages } from './bench/chromium-without-devtools.mjs';

const { asRows, quick, counts, say } = benchOptions();
const repetitions = counts[0] ?? (quick ? 2 : 5);
const lessons = counts[1] ?? 5_000;
const phases = (process.argv.find((arg) => arg.startsWith('--phases='))?.slice(9) ?? 'download,sync,views').split(',');
const BIG = '90';
const SMALL = '7';

// The bundles as the demo server sends them, made from its own generator.
const scratch = await mkdtemp(path.join(os.tmpdir(), 'quillorn-big-course-bench-'));
const dataModule = path.join(scratch, 'bundles.mjs');
await build({
  stdin: {
    contents: `import { bundleOf, sampleCourses } from './sample-data';
import { bigCourse } from './sample-data/big-course';
export const bodies = (lessons, origin) => ({
  '90': JSON.stringify({ data: bundleOf(bigCourse(lessons), origin) }),
  '7': JSON.stringify({ data: bundleOf(sampleCourses.find((sample) => sample.course.id === '7'), origin) }),
});`,
    resolveDir: path.join(repoDir, 'tools/content-server'),
    loader: 'ts',
  },
  bundle: true,
  platform: 'node',
  format: 'esm',
  outfile: dataModule,
  logLevel: 'warning',
});
const { bodies } = await import(pathToFileURL(dataModule).href);

const script = await bundleBenchPage('scripts/bench/big-course-bench-page.tsx', {
  jsx: 'automatic',
  jsxImportSource: 'preact',
  loader: { '.css': 'empty' },
  define: { __QUILLORN_SERVER_URL__: JSON.stringify('https://content-server.invalid/documents/api') },
});
// The bundles of one page's origin, whose media addresses name that origin.
let served = { origin: null, bodies: null };
const bench = await startBenchPages({
  script,
  profilePrefix: 'quillorn-big-course-bench-',
  answer: (_request, url) => {
    const id = /\/documents\/api\/courses\/([^/]+)$/.exec(url.pathname)?.[1];
    if (id === undefined) return undefined;
    if (served.origin !== url.origin) served = { origin: url.origin, bodies: bodies(lessons, url.origin) };
    return { body: served.bodies[id], type: 'application/json; charset=utf-8' };
  },
});
let originCounter = 0;

// One workload on a fresh origin; `seed` courses are downloaded first, and the browser is
// left to finish writing them before a fresh document of the same origin measures.
async function measure(workload, side, courseIds, seed = []) {
  originCounter += 1;
  const page = await bench.open(`big-course-bench-${originCounter}.localhost`);
  try {
    if (seed.length > 0) {
      await page.call('benchSeed', [seed]);
      page.reload();
    }
    await waitForQuietBrowser();
    return await page.call('runBigCourseBench', [workload, side, courseIds]);
  } finally {
    await page.close();
  }
}

say(`/usr/bin/chromium without DevTools attached, on-disk profile, big course of ${lessons} lessons, ${repetitions} rounds per comparison, alternating\n`);
const longest = { download: [], sync: [], page: [], assessment: [] };
const collect = (name) => async (side, { warmUp }) => {
  const result = await measure(name, side, [BIG], name === 'sync' ? [BIG] : []);
  say(`  ${name} ${side}: ${result.ms.toFixed(0)} ms, longest task ${result.longestTaskMs.toFixed(0)} ms${warmUp ? ' (warm-up)' : ''}`);
  if (side === 'portal' && !warmUp) longest[name].push(result.longestTaskMs);
  return result.ms;
};
const skipped = { portal: [], plain: [] };
const download = phases.includes('download') ? await measureAlternately(repetitions, ['portal', 'plain'], collect('download')) : skipped;
const sync = phases.includes('sync') ? await measureAlternately(repetitions, ['portal', 'plain'], collect('sync')) : skipped;

// The views: both courses stored, then each course's page and assessment, the courses in
// turns first.
const views = { page: { big: [], small: [] }, assessment: { big: [], small: [] } };
for (let round = 0; phases.includes('views') && round < repetitions + 1; round += 1) {
  const order = round % 2 === 0 ? [BIG, SMALL] : [SMALL, BIG];
  const result = await measure('views', 'portal', order, [BIG, SMALL]);
  if (round === 0) continue;
  for (const kind of ['page', 'assessment']) {
    views[kind].big.push(result[`${kind}-${BIG}`].ms);
    views[kind].small.push(result[`${kind}-${SMALL}`].ms);
    longest[kind].push(result[`${kind}-${BIG}`].longestTaskMs);
  }
  say(`  views: ${Object.entries(result).map(([name, value]) => `${name} ${value.ms.toFixed(0)} ms (task ${value.longestTaskMs.toFixed(0)})`).join(', ')}`);
}

const summary = (values) => values.length === 0 ? 'not run' : `${median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)})`;
say('');
say(`download: portal ${summary(download.portal)}, plain ${summary(download.plain)}, ratio ${roundRatios(download.portal, download.plain).map((r) => r.toFixed(2)).join(' ')}`);
say(`sync:     portal ${summary(sync.portal)}, plain ${summary(sync.plain)}, ratio ${roundRatios(sync.portal, sync.plain).map((r) => r.toFixed(2)).join(' ')}`);
for (const kind of ['page', 'assessment']) say(`${kind}: big ${summary(views[kind].big)}, 4 lessons ${summary(views[kind].small)}`);
for (const [phase, values] of Object.entries(longest)) say(`longest task, ${phase}: ${summary(values)}`);

if (asRows) {
  const alone = (measureName, values, aim) => {
    const middle = median(values);
    const spread = spreadOf(values);
    return { measure: measureName, unit: 'ms', ours: middle, floor: null, ratio: null, spread: spread !== null && middle ? spread / middle : spread, aim, aimOn: 'ours' };
  };
  const size = `${lessons.toLocaleString('en')}-lesson course`;
  const rows = [
    phases.includes('download') && comparedRow(`${size}: download, records only (plain: same request, one transaction of puts)`, 'ms', download.portal, download.plain, 1.25),
    phases.includes('sync') && comparedRow(`${size}: Sync with it downloaded, nothing unsent (plain: same request and puts)`, 'ms', sync.portal, sync.plain, 1.25),
    ...(phases.includes('views')
      ? [
          comparedRow(`${size}: course page to its first lesson row, against the 4-lesson course`, 'ms', views.page.big, views.page.small, 2),
          comparedRow(`${size}: assessment to the first question's choices, against the 4-lesson course`, 'ms', views.assessment.big, views.assessment.small, 2),
          alone(`${size}: course page to its first lesson row`, views.page.big, 300),
          alone(`${size}: assessment to the first question's choices`, views.assessment.big, 300),
        ]
      : []),
    ...Object.entries(longest).filter(([, values]) => values.length > 0).map(([phase, values]) => alone(`${size}: longest main-thread task, ${phase}`, values, 100)),
  ].filter(Boolean);
  for (const row of rows) console.log(JSON.stringify(row));
}

await bench.close();
await rm(scratch, { recursive: true, force: true });
