// Start-up of the Windows program under Wine up to where it asks for the web view's runtime,
// against a bare Win32 window under the same Wine, in alternating rounds. Run through
// scripts/bench-windows-startup.sh, on a display of its own.
//
// There is no WebView2 runtime here, and the program shows its missing-runtime dialog as the
// very next thing after asking for one: the dialog's window reaching the X server marks the
// point. The bare window's reaching it marks the floor. Both are seen alike, as a top-level
// X window mapped on the root window, timed from the moment the program is started.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { createInterface } from 'node:readline';
import { setTimeout as delay } from 'node:timers/promises';
import { measureAlternately } from './alternating-rounds.mjs';
import { benchOptions, repoDir } from './bench-options.mjs';
import { comparedRow } from './bench-rows.mjs';

const { counts, quick, asRows, say } = benchOptions();
const rounds = counts[0] ?? (quick ? 4 : 12);

const build = path.join(repoDir, 'build/windows');
const subjects = {
  // The title each program's first window carries.
  app: { exe: path.join(build, 'quillorn.exe'), title: 'Error' },
  bare: { exe: path.join(build, 'shell/tests/bare-window.exe'), title: 'Bare window' },
};
for (const { exe } of Object.values(subjects)) {
  if (!existsSync(exe)) throw new Error(`${exe} is missing; scripts/bench-windows-startup.sh builds it`);
}

const wine = '/usr/lib/wine/wine64';
const env = {
  ...process.env,
  WINEPREFIX: path.join(build, 'wine-prefix'),
  WINEDEBUG: '-all',
  WINEDLLOVERRIDES: 'mscoree,mshtml=',
};

// One Wine server for the whole run, so that neither side pays for starting one.
const server = spawn('/usr/lib/wine/wineserver', ['-f', '-p'], { env, stdio: 'ignore' });

// Every top-level window the X server maps, with the moment it was heard of.
const watcher = spawn('stdbuf', ['-oL', 'xev', '-root', '-event', 'substructure'], { stdio: ['ignore', 'pipe', 'inherit'] });
let heardAt = null;
let waiting = null;
createInterface({ input: watcher.stdout }).on('line', (line) => {
  if (line.startsWith('MapNotify event')) heardAt = performance.now();
  const mapped = heardAt !== null && /^\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+), override/.exec(line);
  if (!mapped) return;
  const at = heardAt;
  heardAt = null;
  const name = spawnSync('xprop', ['-id', mapped[1], 'WM_NAME'], { encoding: 'utf8' }).stdout;
  waiting?.({ at, title: /= "(.*)"/.exec(name)?.[1] ?? null });
});
// xev says nothing once it listens. Should it be slow to start, the first warm-up round
// misses its window and the run fails rather than measuring wrongly.
await delay(500);

async function startOnce(name) {
  const { exe, title } = subjects[name];
  const shown = new Promise((resolve) => {
    waiting = ({ at, title: seen }) => {
      if (seen !== title) return;
      waiting = null;
      resolve(at);
    };
  });
  const startedAt = performance.now();
  const child = spawn(wine, [exe], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const failed = (why) => new Error(`${name}: ${why} before a window titled "${title}" showed; stderr: ${stderr}`);
  try {
    const at = await Promise.race([
      shown,
      delay(60_000, null, { ref: false }).then(() => Promise.reject(failed('60 s passed'))),
      // The bare window ends right after showing: its window may be heard of a little later.
      exited.then((status) => delay(5_000, null, { ref: false }).then(() => Promise.reject(failed(`it ended (status ${status})`)))),
    ]);
    return at - startedAt;
  } finally {
    waiting = null;
    // The app's dialog waits for the student.
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    await exited;
  }
}

let figures;
try {
  figures = await measureAlternately(rounds, ['app', 'bare'], async (name, { warmUp }) => {
    const ms = await startOnce(name);
    say(`${warmUp ? 'warm-up' : 'round'} ${name}: ${ms.toFixed(0)} ms`);
    return ms;
  });
} finally {
  watcher.kill();
  spawnSync('/usr/lib/wine/wineserver', ['-k'], { env });
  server.kill();
}

const row = comparedRow(
  'Windows program under Wine: start to asking for the web view runtime (its dialog shown), against a bare Win32 window',
  'ms',
  figures.app,
  figures.bare,
  null,
);
if (asRows) console.log(JSON.stringify(row));
say(`${rounds} rounds: app ${row.ours.toFixed(0)} ms, bare ${row.floor.toFixed(0)} ms, ratio ${row.ratio.toFixed(2)} (spread ${row.spread?.toFixed(2)})`);
say(`app rounds: ${figures.app.map((ms) => ms.toFixed(0)).join(' ')}`);
say(`bare rounds: ${figures.bare.map((ms) => ms.toFixed(0)).join(' ')}`);
