// The command line every benchmark script shares: `[COUNT]... [--quick] [--rows]`.
// scripts/bench.sh runs each script with --rows and reads JSON rows from its stdout, so with
// --rows the human report goes to stderr (through `say`) and stdout carries only the rows.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// The checkout the benchmarks measure, whichever folder the script was started from.
export const repoDir = path.dirname(path.dirname(path.dirname(fileURLToPath(import.meta.url))));

export function benchOptions(args = process.argv.slice(2)) {
  const asRows = args.includes('--rows');
  return {
    args,
    asRows,
    quick: args.includes('--quick'),
    // Bare numbers, in order: repetitions, visits and the like, as each script defines them.
    counts: args.filter((arg) => /^\d+$/.test(arg)).map(Number),
    say: asRows ? (...parts) => console.error(...parts) : (...parts) => console.log(...parts),
  };
}
