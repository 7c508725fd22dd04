// Memory of the real app (not a test) while a course's files of 200 and 400 MiB stream into its
// storage: the proportional set size of the app and every process it started (web, network,
// GPU), sampled through the download, against the same sum just before "Download Course" is
// pressed. A file collected whole before it is stored shows as a rise of about its size.
// Each round starts from an empty home, so nothing is held yet.
// Run through scripts/bench-large-media.sh, which provides the display and the driver.
//   [ROUNDS] [--quick] [--rows]   (default 3; quick 1)
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { signIn, startDownloadOnCoursePage } from '../../tests/app/course-download-steps.mjs';
import { makeHome, RunningApp, waitFor } from '../../tests/app/harness.mjs';
import { appWithTestServer, port, TestContentServer } from '../../tests/app/test-content-server.mjs';
import { processTree } from '../../tests/process-tree.mjs';
import { benchOptions } from './bench-options.mjs';
import { median, spreadOf } from './bench-rows.mjs';

const { asRows, quick, counts, say } = benchOptions();
const ROUNDS = counts[0] ?? (quick ? 1 : 3);
const COURSE = 'large-files';
const FILES = [200, 400].map((size) => `https://localhost:${port}/uploads/large/${size}MiB.webm`);
const SAMPLE_MS = 100;
// The aim: the peak stays within this much of the level before.
const AIM_MIB = 50;

// The sum over the app's process tree, and the share of each kind of process (by its name).
function treePss(appPid) {
  const byName = {};
  let total = 0;
  for (const pid of processTree(appPid)) {
    try {
      const kib = Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      byName[name] = (byName[name] ?? 0) + kib / 1024;
      total += kib;
    } catch {}
  }
  return { total: total / 1024, byName };
}
const treePssMiB = (appPid) => treePss(appPid).total;
const describe = (byName) => Object.entries(byName).filter(([, mib]) => mib >= 1).map(([name, mib]) => `${name} ${mib.toFixed(0)}`).join(', ');

// The media table's keys of the course's files, and the course page's download state.
const READ_STATE = `
  const done = arguments[arguments.length - 1];
  const files = arguments[0];
  const open = indexedDB.open('LearningAppDB');
  open.onsuccess = () => {
    const keys = open.result.transaction('media').objectStore('media').getAllKeys();
    keys.onsuccess = () => {
      open.result.close();
      done({
        held: files.filter((file) => keys.result.includes(file)).length,
        downloading: document.querySelector('main [role="progressbar"][aria-label="Downloading\u2026"]') !== null,
        unsaved: document.querySelector('main .course-detail__unsaved')?.textContent ?? null,
      });
    };
  };`;

async function round(index) {
  const app = await RunningApp.launch(makeHome(), { app: appWithTestServer });
  const { session } = app;
  try {
    await signIn(session);
    const appPid = Number(readFileSync(`${app.home}/app.pid`, 'utf8').trim());
    await session.setTimeouts({ script: 60_000 });
    // The level before: the course page shown and the app settled for a moment.
    await session.execute(`history.pushState(null, '', '/courses/${COURSE}'); dispatchEvent(new PopStateEvent('popstate'));`);
    await sleep(3_000);
    const estimate = await session.executeAsync('const done = arguments[arguments.length - 1]; navigator.storage.estimate().then((e) => done({ quota: e.quota, usage: e.usage }), (e) => done(String(e)));');
    say(`round ${index + 1}: storage estimate ${JSON.stringify(estimate)}`);
    const level = treePss(appPid);
    const before = level.total;
    let peak = before;
    let peakParts = level.byName;
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        const now = treePss(appPid);
        if (now.total > peak) [peak, peakParts] = [now.total, now.byName];
        await sleep(SAMPLE_MS);
      }
    })();
    const started = Date.now();
    await startDownloadOnCoursePage(session, COURSE);
    let reported = started;
    const state = await waitFor(
      async () => {
        // A page too busy to answer within the driver's limit counts as still downloading.
        const now = await session.executeAsync(READ_STATE, [FILES]).catch((error) => ({ busy: String(error.message ?? error).slice(0, 80) }));
        if (Date.now() - reported > 10_000) {
          reported = Date.now();
          console.error(`  ${((reported - started) / 1000).toFixed(0)} s: ${JSON.stringify(now)}, ${treePssMiB(appPid).toFixed(0)} MiB`);
        }
        return !now.busy && !now.downloading && (now.held === FILES.length || now.unsaved !== null) && now;
      },
      { what: 'the download to end', timeoutMs: 600_000 },
    );
    const seconds = (Date.now() - started) / 1000;
    sampling = false;
    await sampler;
    const after = treePssMiB(appPid);
    say(`  before: ${describe(level.byName)}; at the peak: ${describe(peakParts)} (MiB)`);
    say(
      `round ${index + 1}: before ${before.toFixed(0)} MiB, peak ${peak.toFixed(0)} MiB (+${(peak - before).toFixed(0)}), after ${after.toFixed(0)} MiB; ` +
        `${state.held} of ${FILES.length} files held in ${seconds.toFixed(1)} s${state.unsaved ? `; "${state.unsaved}"` : ''}`,
    );
    return { rise: peak - before, held: state.held };
  } finally {
    await app.close();
  }
}

async function main() {
  const server = await TestContentServer.start(['--large-files']);
  try {
    const rises = [];
    let allHeld = true;
    for (let index = 0; index < ROUNDS; index++) {
      const { rise, held } = await round(index);
      rises.push(rise);
      allHeld &&= held === FILES.length;
    }
    const measure = `peak memory of the app's processes while files of 200 and 400 MiB cache, above the level before (MiB)${allHeld ? '' : ' — NOT every file was held'}`;
    say(`median rise ${median(rises).toFixed(0)} MiB over ${ROUNDS} round(s); aim ${AIM_MIB} MiB`);
    if (asRows) console.log(JSON.stringify({ measure, unit: 'MiB', ours: median(rises), floor: null, ratio: null, spread: spreadOf(rises), aim: AIM_MIB, aimOn: 'ours' }));
  } finally {
    await server.stop();
  }
}

await main();
