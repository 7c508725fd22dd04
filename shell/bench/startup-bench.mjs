// Cold start and idle memory of the desktop app against a WebKitGTK window with the app's
// settings (the fair floor), run alternately in one session, on a fresh profile and on a
// kept one. Needs a display (scripts/bench-startup.sh gives it Xvfb).
// usage: node shell/bench/startup-bench.mjs [RUNS_EACH] [--quick] [--rows] [--signed-in]
//   --rows       prints the results as JSON rows for scripts/bench.sh instead of a report
//   --quick      3 rounds
//   --signed-in  every start finds a stored session, so the app starts at the course list

import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { processTree } from '../../tests/process-tree.mjs';

const root = resolve(import.meta.dirname, '../..');
const options = process.argv.slice(2);
const asRows = options.includes('--rows');
const quick = options.includes('--quick');
const signedIn = options.includes('--signed-in');
const runsEach = Number(options.find((option) => /^\d+$/.test(option)) ?? (quick ? 3 : 7));
// Progress goes to stderr when stdout carries the rows.
const say = asRows ? (...parts) => console.error(...parts) : (...parts) => console.log(...parts);
const idleMs = 5000;
// QUILLORN_BENCH_APP and QUILLORN_BENCH_BARE measure other builds (an earlier commit's).
const subjects = {
  app: process.env.QUILLORN_BENCH_APP ?? join(root, 'build/shell/bench/quillorn-startup-probe'),
  bare: process.env.QUILLORN_BENCH_BARE ?? join(root, 'build/shell/bench/bare-webview'),
};

function descendants(pid) {
  return processTree(pid);
}

// PSS of the UI process and every process it started (web, network, GPU).
function pssKiB(pid) {
  let total = 0;
  const names = [];
  for (const process of descendants(pid)) {
    try {
      const rollup = readFileSync(`/proc/${process}/smaps_rollup`, 'utf8');
      total += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      names.push(readFileSync(`/proc/${process}/comm`, 'utf8').trim());
    } catch {}
  }
  return { total, names };
}

// A kept profile is one home folder per subject used by every run of that subject, so
// from the second run on it starts with its stored data and warm caches (shaders too).
const keptHomes = {};
async function measure(name, profile) {
  const home = profile === 'kept' ? (keptHomes[name] ??= mkdtempSync(join(tmpdir(), `quillorn-bench-kept-${name}-`))) : mkdtempSync(join(tmpdir(), `quillorn-bench-${name}-`));
  if (signedIn) {
    // The shell's own file for the token, as a start without the desktop's secret service finds it.
    const folder = join(home, 'data', 'com.quillorn.app');
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    writeFileSync(join(folder, 'session-token'), 'quillorn-session-token 1\nbench-token\n', { mode: 0o600 });
  }
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') };
  const startedAt = Date.now();
  const child = spawn(subjects[name], [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const marks = {};
  const read = (chunk) => {
    for (const match of String(chunk).matchAll(/startup-probe (\w+) ([\d.]+)/g)) marks[match[1]] ??= Number(match[2]) - startedAt;
  };
  child.stdout.on('data', read);
  child.stderr.on('data', read);
  // A loaded machine can take many seconds to the frame; memory is read only once all
  // marks are in, so that both sides are idle in the same sense.
  const deadline = Date.now() + 90_000;
  while (!(marks.script && marks.paint && marks.frame) && Date.now() < deadline) await sleep(20);
  await sleep(idleMs);
  const memory = pssKiB(child.pid);
  child.kill('SIGTERM');
  await new Promise((resolvePromise) => (child.exitCode !== null || child.signalCode !== null ? resolvePromise() : child.once('exit', resolvePromise)));
  await sleep(300);
  if (profile !== 'kept') rmSync(home, { recursive: true, force: true });
  return { script: marks.script, paint: marks.paint ?? null, frame: marks.frame, pssMiB: memory.total / 1024, processes: memory.names };
}

const median = (values) => {
  const sorted = values.filter((value) => typeof value === 'number').sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const profiles = ['fresh', 'kept'];
const results = { fresh: { app: [], bare: [] }, kept: { app: [], bare: [] } };
await measure('bare', 'fresh'); // warm the file cache so neither side pays for the first load
for (const name of ['app', 'bare']) await measure(name, 'kept'); // the kept profiles' first start
for (let run = 0; run < runsEach; ++run) {
  for (const profile of profiles) {
    for (const name of run % 2 ? ['bare', 'app'] : ['app', 'bare']) {
      const result = await measure(name, profile);
      results[profile][name].push(result);
      say(
        `${profile.padEnd(5)} ${name.padEnd(4)} script ${result.script?.toFixed(0)} ms, paint ${result.paint?.toFixed(0) ?? '-'} ms, frame ${result.frame?.toFixed(0)} ms, ` +
          `PSS ${result.pssMiB.toFixed(1)} MiB (${result.processes.join(', ')})`,
      );
    }
  }
}
for (const home of Object.values(keptHomes)) rmSync(home, { recursive: true, force: true });

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  const position = (sorted.length - 1) * q;
  const below = Math.floor(position);
  return sorted[below] + (sorted[Math.min(below + 1, sorted.length - 1)] - sorted[below]) * (position - below);
};
const spreadOf = (ratios) => (ratios.length < 2 ? null : ratios.length < 4 ? Math.max(...ratios) - Math.min(...ratios) : quantile(ratios, 0.75) - quantile(ratios, 0.25));

// The machine is shared, so its load drifts during a session. Each round runs both once,
// back to back; the median of the rounds' ratios is less swayed by drift than the ratio
// of the medians.
say(`\nmedians of ${runsEach} runs each; ratio = median over rounds of app / bare`);
const measures = [
  ['start-up: first script run', 'script', 'ms', 1.1],
  ['start-up: first paint', 'paint', 'ms', 1.1],
  ['start-up: first frame after the script', 'frame', 'ms', 1.1],
  ['idle memory (PSS, all processes)', 'pssMiB', 'MiB', 1.05],
];
for (const profile of profiles) {
  for (const [label, key, unit, aim] of measures) {
    const app = median(results[profile].app.map((result) => result[key]));
    const bare = median(results[profile].bare.map((result) => result[key]));
    const ratios = results[profile].app.map((result, round) => result[key] / results[profile].bare[round][key]).filter(Number.isFinite);
    const row = { measure: `${label} (${profile} profile${signedIn ? ', signed in' : ''})`, unit, ours: app, floor: bare, ratio: median(ratios), spread: spreadOf(ratios), aim };
    if (asRows) console.log(JSON.stringify(row));
    else
      say(
        `${row.measure.padEnd(56)} app ${app.toFixed(1).padStart(7)}  bare ${bare.toFixed(1).padStart(7)}  ` +
          `ratio ${row.ratio.toFixed(2)} (rounds ${Math.min(...ratios).toFixed(2)} to ${Math.max(...ratios).toFixed(2)})`,
      );
  }
}
