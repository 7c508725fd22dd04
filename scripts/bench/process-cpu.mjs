// CPU time the processes a program started have used so far, read from /proc: on a shared,
// loaded machine wall-clock time also counts the time spent waiting for a core, while CPU
// time counts only the work done. Linux only.
import { readFileSync } from 'node:fs';
import { processTree } from '../../tests/process-tree.mjs';

const TICKS_PER_SECOND = 100;

// Milliseconds of user and system time of every process below `pid` (not `pid` itself), the
// threads' included. A process that ends in between drops out, so read around work during
// which the processes that do it stay alive.
export function childrenCpuMilliseconds(pid = process.pid) {
  let ticks = 0;
  for (const child of processTree(pid).slice(1)) {
    try {
      const fields = readFileSync(`/proc/${child}/stat`, 'utf8').split(') ')[1].split(' ');
      // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {}
  }
  return (ticks * 1000) / TICKS_PER_SECOND;
}
