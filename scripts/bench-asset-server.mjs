#!/usr/bin/env node
// Time per asset request (host document, bundle, unknown deep path) against a bare Brotli
// decode of the same stored bytes, both in one Google Benchmark run with the repetitions
// interleaved. Not a test.
//
//   node scripts/bench-asset-server.mjs [--quick] [--rows]
//     --rows   prints JSON rows for scripts/bench.sh; otherwise Google Benchmark's own report
//     --quick  5 repetitions instead of 15
import { execFileSync, spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoDir = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const options = process.argv.slice(2);
const asRows = options.includes('--rows');
const repetitions = options.includes('--quick') ? 5 : 15;
const binary = path.join(repoDir, 'build/shell/bench/quillorn-asset-server-bench');

execFileSync('cmake', ['--build', path.join(repoDir, 'build'), '--target', 'quillorn-asset-server-bench'], { stdio: ['ignore', 2, 2] });
const args = ['--benchmark_enable_random_interleaving=true', `--benchmark_repetitions=${repetitions}`];
if (!asRows) {
  const run = spawnSync(binary, args, { stdio: 'inherit' });
  process.exit(run.status ?? 1);
}

const run = spawnSync(binary, [...args, '--benchmark_format=json', '--benchmark_report_aggregates_only=false'], { encoding: 'utf8', maxBuffer: 64 << 20 });
if (run.status !== 0) {
  process.stderr.write(run.stderr);
  process.exit(run.status ?? 1);
}
// The binary prints a line about the catalogue before the JSON report.
const report = JSON.parse(run.stdout.slice(run.stdout.indexOf('{')));
const perRepetition = new Map();
for (const entry of report.benchmarks) {
  if (entry.run_type !== 'iteration') continue;
  const times = perRepetition.get(entry.run_name) ?? [];
  times[entry.repetition_index] = entry.real_time * { ns: 1e-3, us: 1, ms: 1e3 }[entry.time_unit];
  perRepetition.set(entry.run_name, times);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  const position = (sorted.length - 1) * q;
  const below = Math.floor(position);
  return sorted[below] + (sorted[Math.min(below + 1, sorted.length - 1)] - sorted[below]) * (position - below);
};

for (const [label, name] of [['host document "/"', '/'], ['bundle', 'bundle'], ['unknown deep path', 'unknown deep path']]) {
  const ours = perRepetition.get(`serve ${name}`);
  const floor = perRepetition.get(`bare decode ${name}`);
  // Repetition i of both sides ran interleaved with each other, so their ratio is one round.
  const ratios = ours.map((time, i) => time / floor[i]);
  console.log(JSON.stringify({
    measure: `asset request: ${label} vs bare decode`,
    unit: 'µs',
    ours: median(ours),
    floor: median(floor),
    ratio: median(ratios),
    spread: ratios.length < 4 ? Math.max(...ratios) - Math.min(...ratios) : quantile(ratios, 0.75) - quantile(ratios, 0.25),
    aim: 1.1,
  }));
}
