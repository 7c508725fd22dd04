// Cold start and idle memory of the desktop app against a bare WebKitGTK window, run
// alternately in one session. Needs a display (scripts/bench-startup.sh gives it Xvfb).
// usage: node shell/bench/startup-bench.mjs [RUNS_EACH] [--against PROBE]
// With --against (or QUILLORN_BENCH_AGAINST=PROBE), the comparison is another build of the
// start-up probe (an earlier version of the app, say) instead of the bare window.

import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const root = resolve(import.meta.dirname, '../..');
const args = process.argv.slice(2);
const againstAt = args.indexOf('--against');
const againstPath = againstAt >= 0 ? args.splice(againstAt, 2)[1] : process.env.QUILLORN_BENCH_AGAINST;
const against = againstPath ? resolve(againstPath) : null;
const runsEach = Number(args[0] ?? 7);
const idleMs = 5000;
const subjects = {
  app: join(root, 'build/shell/bench/quillorn-startup-probe'),
  bare: against ?? join(root, 'build/shell/bench/bare-webview'),
};
if (against) console.log(`comparing with ${against} (shown as "bare")`);

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {}
  }
  const all = [pid];
  for (let i = 0; i < all.length; ++i) all.push(...(children.get(all[i]) ?? []));
  return all;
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

async function measure(name) {
  const home = mkdtempSync(join(tmpdir(), `quillorn-bench-${name}-`));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') };
  const startedAt = Date.now();
  const child = spawn(subjects[name], [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const marks = {};
  const read = (chunk) => {
    for (const match of String(chunk).matchAll(/startup-probe (\w+) ([\d.]+)/g)) marks[match[1]] ??= Number(match[2]) - startedAt;
  };
  child.stdout.on('data', read);
  child.stderr.on('data', read);
  const deadline = Date.now() + 30_000;
  while (!(marks.script && (marks.paint || marks.frame)) && Date.now() < deadline) await sleep(20);
  await sleep(idleMs);
  const memory = pssKiB(child.pid);
  child.kill('SIGTERM');
  await new Promise((resolvePromise) => (child.exitCode !== null || child.signalCode !== null ? resolvePromise() : child.once('exit', resolvePromise)));
  await sleep(300);
  rmSync(home, { recursive: true, force: true });
  return { script: marks.script, paint: marks.paint ?? null, frame: marks.frame, pssMiB: memory.total / 1024, processes: memory.names };
}

const median = (values) => {
  const sorted = values.filter((value) => typeof value === 'number').sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const results = { app: [], bare: [] };
await measure('bare'); // warm the file cache so neither side pays for the first load
for (let run = 0; run < runsEach; ++run) {
  for (const name of run % 2 ? ['bare', 'app'] : ['app', 'bare']) {
    const result = await measure(name);
    results[name].push(result);
    console.log(
      `${name.padEnd(4)} script ${result.script?.toFixed(0)} ms, paint ${result.paint?.toFixed(0) ?? '-'} ms, frame ${result.frame?.toFixed(0)} ms, ` +
        `PSS ${result.pssMiB.toFixed(1)} MiB (${result.processes.join(', ')})`,
    );
  }
}

// The machine is shared, so its load drifts during a session. Each round runs both once,
// back to back; the median of the rounds' ratios is less swayed by drift than the ratio
// of the medians.
console.log(`\nmedians of ${runsEach} runs each; ratio = median over rounds of app / bare`);
const rows = [
  ['first script run (ms)', 'script'],
  ['first paint (ms)', 'paint'],
  ['first frame after the script (ms)', 'frame'],
  ['idle PSS (MiB)', 'pssMiB'],
];
for (const [label, key] of rows) {
  const app = median(results.app.map((result) => result[key]));
  const bare = median(results.bare.map((result) => result[key]));
  const ratios = results.app.map((result, round) => result[key] / results.bare[round][key]);
  console.log(
    `${label.padEnd(36)} app ${app.toFixed(1).padStart(7)}  bare ${bare.toFixed(1).padStart(7)}  ` +
      `ratio ${median(ratios).toFixed(2)} (rounds ${Math.min(...ratios).toFixed(2)} to ${Math.max(...ratios).toFixed(2)})`,
  );
}
