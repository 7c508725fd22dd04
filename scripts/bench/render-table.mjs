// Reads JSON rows (one per line, see scripts/bench.sh) from stdin and prints them as one
// Markdown table.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

const lines = readFileSync(0, 'utf8').split('\n');
const rows = [];
for (const line of lines) {
  try {
    const row = JSON.parse(line);
    if (row && typeof row === 'object' && typeof row.measure === 'string') rows.push(row);
  } catch {}
}

const number = (value, digits) => (typeof value === 'number' && Number.isFinite(value) ? value.toFixed(digits) : '–');
const amount = (value, unit) => {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '–';
  const digits = Math.abs(value) >= 100 ? 0 : Math.abs(value) >= 10 ? 1 : Math.abs(value) >= 1 ? 2 : 3;
  return `${value.toFixed(digits)} ${unit ?? ''}`.trim();
};
function aimText(row) {
  if (typeof row.aim !== 'number') return '–';
  return row.aimOn === 'ours' ? `≤ ${amount(row.aim, row.unit)}` : `≤ ${number(row.aim, 2)}×`;
}
function met(row) {
  if (row.failed) return 'failed';
  if (typeof row.aim !== 'number') return '–';
  const value = row.aimOn === 'ours' ? row.ours : row.ratio;
  if (typeof value !== 'number' || !Number.isFinite(value)) return '?';
  return value <= row.aim ? 'yes' : 'no';
}

let commit = 'unknown';
try {
  commit = execFileSync('git', ['rev-parse', '--short', 'HEAD'], { encoding: 'utf8' }).trim();
  if (execFileSync('git', ['status', '--porcelain', '--untracked-files=no'], { encoding: 'utf8' }).trim()) commit += ' (with local changes)';
} catch {}
const mode = process.argv.includes('--quick') ? 'quick' : 'full';
console.log(`Benchmarks at ${commit}, ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC, ${mode} run. Ratio = median over rounds of ours / floor; spread = interquartile range of the rounds' ratios (max − min under 4 rounds).`);
console.log('');
console.log('| measure | ours | floor | ratio | spread | aim | met |');
console.log('|---|---:|---:|---:|---:|---:|:---:|');
for (const row of rows) {
  const cells = [
    row.measure.replaceAll('|', '\\|'),
    amount(row.ours, row.unit),
    amount(row.floor, row.unit),
    typeof row.ratio === 'number' ? `${number(row.ratio, 2)}×` : '–',
    typeof row.spread === 'number' ? number(row.spread, 2) : '–',
    aimText(row),
    met(row),
  ];
  console.log(`| ${cells.join(' | ')} |`);
}
