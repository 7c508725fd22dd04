// Lesson page in the real app (not a test): object URLs and web-process memory over many
// visits of a lesson with a document, a video and an audio clip, and the time from opening
// a held lesson to its document frame and its video's first frame against the same files
// shown from a plain page built in the same web view, measured alternately.
// Run through scripts/bench-lesson.sh, which provides the display and the driver.
//   [VISITS] [TIMING_RUNS] [--quick] [--rows]   (default 100 and 15; quick 30 and 3)
//     --rows  prints JSON rows for scripts/bench.sh (progress on stderr)
//     --media=pdf,video,audio  which files the visited lesson carries (to find what holds
//             memory; the timing runs need the document and the video)
//     --plain-visits  the visits show the document and the video on the plain page instead
//             (played and released the same way), to tell the engine's share of the memory
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { signIn, startDownloadOnCoursePage } from '../../tests/app/course-download-steps.mjs';
import { goInside, makeHome, RunningApp, waitFor } from '../../tests/app/harness.mjs';
import { appWithTestServer, port, TestContentServer } from '../../tests/app/test-content-server.mjs';
import { processTree } from '../../tests/process-tree.mjs';
import { benchOptions } from './bench-options.mjs';
import { comparedRow, median, roundRatios } from './bench-rows.mjs';

const { args: options, asRows, quick, counts, say } = benchOptions();
const plainVisits = options.includes('--plain-visits');
const CYCLES = counts[0] ?? (quick ? 30 : 100);

const origin = `https://localhost:${port}`;
const FILES = {
  pdf: `${origin}/uploads/fractions/fractions-worksheet.pdf`,
  video: `${origin}/uploads/fractions/cutting-a-pizza.webm`,
  audio: `${origin}/uploads/fractions/three-eighths.ogg`,
};
const MEDIA = (options.find((option) => option.startsWith('--media='))?.slice('--media='.length) ?? 'pdf,video,audio').split(',');
// The timing compares the document and the video, so it needs both.
const TIMING_RUNS = MEDIA.includes('pdf') && MEDIA.includes('video') ? (counts[1] ?? (quick ? 3 : 15)) : 0;
const BENCH_LESSON = { id: 'bench-lesson', courseId: '7', order: 99, title: 'Benchmark lesson', content: 'Text.', mediaUrls: MEDIA.map((kind) => FILES[kind]), downloadedAt: 0 };

function descendants(pid) {
  return processTree(pid);
}

// PSS of the web processes the app started, in MiB.
function webProcessPssMiB(appPid) {
  let total = 0;
  for (const pid of descendants(appPid)) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      total += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
    } catch {}
  }
  return total / 1024;
}

// Threads of the web processes: a media pipeline that is never torn down keeps its own.
function webProcessThreads(appPid) {
  let total = 0;
  for (const pid of descendants(appPid)) {
    try {
      if (readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) total += Number(/^Threads:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
    } catch {}
  }
  return total;
}

const quartiles = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * (sorted.length - 1)))];
  return [at(0.25), at(0.75)];
};

// Opens the lesson and resolves with the times (ms from the navigation) at which the
// document's object URL was set and the video had its first frame. The engine loads no
// frame of a video nobody plays, so both sides start playback (muted) once the element exists.
const OPEN_LESSON = `
  const done = arguments[arguments.length - 1];
  const kinds = arguments[1];
  const started = performance.now();
  const marks = {};
  // Noticed as the page changes (not on the next frame, which a busy PDF display delays).
  const observer = new MutationObserver(() => check());
  const check = () => {
    const object = document.querySelector('main .document-viewer object');
    if (marks.document === undefined && object && object.getAttribute('data')?.startsWith('blob:')) marks.document = performance.now() - started;
    const video = document.querySelector('main video');
    if (video && !video.dataset.benchWatched) {
      video.dataset.benchWatched = '1';
      const seen = () => { marks.video ??= performance.now() - started; finish(); };
      if (video.readyState >= 2) seen(); else video.addEventListener('loadeddata', seen, { once: true });
      video.muted = true;
      video.play().catch(() => {});
    }
    finish();
  };
  const finish = () => {
    const shown = {
      pdf: marks.document !== undefined,
      video: marks.video !== undefined,
      audio: document.querySelector('main audio') !== null,
    };
    if (kinds.every((kind) => shown[kind])) {
      observer.disconnect();
      done(marks);
    }
  };
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data', 'src'] });
  history.pushState(null, '', arguments[0]);
  dispatchEvent(new PopStateEvent('popstate'));`;

// The same three files from the same stored bytes, shown by a plain page: read from the
// database, object URLs made, an object, a video and an audio element put into the document.
const OPEN_PLAIN = `
  const done = arguments[arguments.length - 1];
  const [pdfUrl, videoUrl, audioUrl] = arguments;
  const started = performance.now();
  const marks = {};
  const holder = document.createElement('div');
  holder.id = 'bench-plain';
  document.body.append(holder);
  const opening = indexedDB.open('LearningAppDB');
  opening.onsuccess = () => {
    const database = opening.result;
    const table = database.transaction('media').objectStore('media');
    const read = (key, use) => { const r = table.get(key); r.onsuccess = () => use(r.result.blob); };
    read(pdfUrl, (blob) => {
      const object = document.createElement('object');
      object.type = 'application/pdf';
      object.data = URL.createObjectURL(blob) + '#toolbar=0&navpanes=0&scrollbar=1';
      object.style.cssText = 'width:100%;height:70vh;min-height:400px';
      holder.append(object);
      marks.document = performance.now() - started;
    });
    read(videoUrl, (blob) => {
      const video = document.createElement('video');
      video.controls = true;
      video.addEventListener('loadeddata', () => {
        marks.video = performance.now() - started;
        database.close();
        done(marks);
      }, { once: true });
      video.src = URL.createObjectURL(blob);
      holder.append(video);
      video.muted = true;
      video.play().catch(() => {});
    });
    if (audioUrl) read(audioUrl, (blob) => {
      const audio = document.createElement('audio');
      audio.controls = true;
      audio.src = URL.createObjectURL(blob);
      holder.append(audio);
    });
  };`;

const CLEAR_PLAIN = `
  const holder = document.getElementById('bench-plain');
  for (const element of holder.querySelectorAll('object, video, audio')) URL.revokeObjectURL((element.data || element.src).split('#')[0]);
  for (const player of holder.querySelectorAll('video, audio')) { player.pause(); player.removeAttribute('src'); player.load(); }
  holder.remove();`;

async function main() {
  const server = await TestContentServer.start();
  const app = await RunningApp.launch(makeHome(), { app: appWithTestServer });
  const { session } = app;
  try {
    await signIn(session);
    await startDownloadOnCoursePage(session, '7');
    await waitFor(
      () =>
        session.executeAsync(
          `const done = arguments[arguments.length - 1];
           const o = indexedDB.open('LearningAppDB');
           o.onsuccess = () => { const r = o.result.transaction('media').objectStore('media').getAllKeys(); r.onsuccess = () => { done(arguments[0].every((u) => r.result.includes(u))); o.result.close(); }; };`,
          [Object.values(FILES)],
        ),
      { what: 'the files to be held', timeoutMs: 60_000 },
    );
    // A lesson of exactly a document, a video and an audio clip, all held.
    await session.executeAsync(
      `const done = arguments[arguments.length - 1];
       const o = indexedDB.open('LearningAppDB');
       o.onsuccess = () => { const t = o.result.transaction('lessons', 'readwrite'); t.objectStore('lessons').put(arguments[0]); t.oncomplete = () => { o.result.close(); done(true); }; };`,
      [BENCH_LESSON],
    );
    await server.stop();
    // Count the page's object URLs from here on.
    await session.execute(`
      const live = new Set(); const create = URL.createObjectURL.bind(URL); const revoke = URL.revokeObjectURL.bind(URL);
      URL.createObjectURL = (o) => { const u = create(o); live.add(u); return u; };
      URL.revokeObjectURL = (u) => { live.delete(u); revoke(u); };
      window.benchObjectUrls = live;`);

    const lessonPath = `/courses/7/lessons/${BENCH_LESSON.id}`;
    await session.setTimeouts({ script: 60_000 });
    console.error('files held; timing runs start');
    const appPid = Number(readFileSync(`${app.home}/app.pid`, 'utf8').trim());

    // Timing, alternating the portal and the plain page.
    const portal = { document: [], video: [] };
    const plain = { document: [], video: [] };
    for (let run = 0; run < TIMING_RUNS; run++) {
      const lesson = await session.executeAsync(OPEN_LESSON, [lessonPath, MEDIA]);
      portal.document.push(lesson.document);
      portal.video.push(lesson.video);
      await goInside(session, '/courses/7');
      await waitFor(() => session.execute('return !document.querySelector("main .lesson-view")'), { what: 'the lesson to go' });
      const page = await session.executeAsync(OPEN_PLAIN, [FILES.pdf, FILES.video, MEDIA.includes('audio') ? FILES.audio : null]);
      plain.document.push(page.document);
      plain.video.push(page.video);
      await session.execute(CLEAR_PLAIN);
    }

    console.error('timing done; visits start');
    // Memory over many visits.
    const visit = plainVisits ? async () => {
      await session.executeAsync(OPEN_PLAIN, [FILES.pdf, FILES.video, MEDIA.includes('audio') ? FILES.audio : null]);
      await session.execute(CLEAR_PLAIN);
    } : async () => {
      await session.executeAsync(OPEN_LESSON, [lessonPath, MEDIA]);
      await goInside(session, '/courses/7');
      await waitFor(() => session.execute('return !document.querySelector("main .lesson-view")'), { what: 'the lesson to go' });
    };
    await visit();
    await sleep(2_000);
    const afterFirst = webProcessPssMiB(appPid);
    for (let cycle = 1; cycle < CYCLES; cycle++) {
      await visit();
      if ((cycle + 1) % 10 === 0) console.error(`${cycle + 1} visits, web process PSS ${webProcessPssMiB(appPid).toFixed(1)} MiB, ${webProcessThreads(appPid)} threads`);
    }
    await sleep(2_000);
    const afterAll = webProcessPssMiB(appPid);
    const outstanding = await session.execute('return window.benchObjectUrls.size');

    const row = (name, a, b) => {
      const ratios = roundRatios(a, b);
      const [low, high] = quartiles(ratios);
      return `${name.padEnd(28)} portal ${median(a).toFixed(1)} ms, plain page ${median(b).toFixed(1)} ms, ratio ${median(ratios).toFixed(2)} (IQR ${low.toFixed(2)}–${high.toFixed(2)}, n=${a.length})`;
    };
    if (TIMING_RUNS > 0) {
      say(row('document frame shown', portal.document, plain.document));
      say(row('video first frame', portal.video, plain.video));
    }
    say(`object URLs outstanding after ${CYCLES} visits: ${outstanding}`);
    say(`web process PSS after visit 1: ${afterFirst.toFixed(1)} MiB, after ${CYCLES}: ${afterAll.toFixed(1)} MiB, ratio ${(afterAll / afterFirst).toFixed(3)}`);
    if (asRows) {
      const rows = [
        ...(TIMING_RUNS === 0 ? [] : [
          comparedRow('held lesson opened in the app: document frame shown (plain page: same stored files)', 'ms', portal.document, plain.document, null),
          comparedRow("held lesson opened in the app: video's first frame (plain page: same stored files)", 'ms', portal.video, plain.video, null),
        ]),
        { measure: `${plainVisits ? 'plain page' : 'lesson page'}: object URLs outstanding after ${CYCLES} visits`, unit: 'URLs', ours: outstanding, floor: null, ratio: null, spread: null, aim: 0, aimOn: 'ours' },
        {
          measure: `${plainVisits ? 'plain page' : 'lesson page'} (${MEDIA.join(', ')}): web-process memory (PSS) after ${CYCLES} visits (floor: after the first)`,
          unit: 'MiB',
          ours: afterAll,
          floor: afterFirst,
          ratio: afterAll / afterFirst,
          spread: null,
          aim: 1.1,
        },
      ];
      for (const entry of rows) console.log(JSON.stringify(entry));
    }
    await app.close();
  } finally {
    await app.end();
    await server.stop();
  }
}

await main();
