import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { goInside, makeHome, RunningApp, waitFor } from './harness.mjs';
import { signIn, startDownloadOnCoursePage } from './course-download-steps.mjs';
import { appWithTestServer, port, TestContentServer } from './test-content-server.mjs';

// Lesson 701 of course 7 names one file of every kind.
const SERVER_ORIGIN = `https://localhost:${port}`;
const LESSON_FILES = [
  '/uploads/fractions/fractions-worksheet.pdf',
  '/uploads/fractions/cutting-a-pizza.webm',
  '/uploads/fractions/cutting-a-pizza.mp4',
  '/uploads/fractions/three-eighths.ogg',
  '/uploads/fractions/fraction-wall.png',
].map((path) => SERVER_ORIGIN + path);

let server;
let app;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await app?.end();
  await server?.stop();
});

// The keys of one table of the page's database.
function storedKeys(session, table) {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
     const opening = indexedDB.open('LearningAppDB');
     opening.onerror = () => done(null);
     opening.onsuccess = () => {
       const database = opening.result;
       const reading = database.transaction(arguments[0]).objectStore(arguments[0]).getAllKeys();
       reading.onsuccess = () => { done(reading.result); database.close(); };
       reading.onerror = () => { done(null); database.close(); };
     };`,
    [table],
  );
}

// Starts the clip muted (no sound device here) and reports whether it is playing with its time moving.
async function playsFor(session, selector) {
  const started = await session.executeAsync(
    `const done = arguments[arguments.length - 1];
     const media = document.querySelector(arguments[0]);
     if (!media) return done('no element');
     media.muted = true;
     media.play().then(() => done('ok'), (error) => done(String(error)));`,
    [selector],
  );
  assert.equal(started, 'ok', `${selector} did not start`);
  return waitFor(
    async () => {
      const state = await session.execute('const m = document.querySelector(arguments[0]); return { paused: m.paused, time: m.currentTime, src: m.src };', [selector]);
      return !state.paused && state.time > 0.3 ? state : null;
    },
    { what: `${selector} to play`, timeoutMs: 15_000 },
  );
}

test('a downloaded lesson studied with the content server stopped', async () => {
  app = await RunningApp.launch(makeHome(), { app: appWithTestServer });
  const { session } = app;
  await signIn(session);

  await startDownloadOnCoursePage(session, '7');
  await waitFor(
    async () => {
      const held = (await storedKeys(session, 'media')) ?? [];
      return LESSON_FILES.every((url) => held.includes(url));
    },
    { what: 'the lesson files to be held', timeoutMs: 60_000 },
  );

  await server.stop();
  await goInside(session, '/courses/7/lessons/701');
  const documentData = await waitFor(
    () => session.execute('return document.querySelector("main .document-viewer object")?.getAttribute("data") ?? null'),
    { what: 'the document frame', timeoutMs: 15_000 },
  );
  assert.match(documentData, /^blob:.+#toolbar=0&navpanes=0&scrollbar=1$/);

  for (const selector of ['main video', 'main audio']) {
    const state = await playsFor(session, selector);
    assert.match(state.src, /^blob:/, `${selector} plays its local copy`);
  }
  const mp4 = await playsFor(session, 'main video:nth-of-type(1) ~ video');
  assert.match(mp4.src, /^blob:/);
  const image = await waitFor(
    () => session.execute('const i = document.querySelector("main img.lesson-view__image"); return i && i.complete && i.naturalWidth > 0 ? i.src : null;'),
    { what: 'the picture', timeoutMs: 10_000 },
  );
  assert.match(image, /^blob:/);
  // Let the PDF display draw its pages before the picture is taken.
  await waitFor(() => session.execute('return document.querySelector("main .document-viewer object").getBoundingClientRect().height >= 400'), { what: 'the document frame to have its height' });
  await app.screenshotWhenDrawn('lesson-offline-document');
  await session.execute('document.querySelector("main video").scrollIntoView({ block: "start" })');
  await app.screenshotWhenDrawn('lesson-offline-players');
  await session.execute('document.querySelector("main img.lesson-view__image").scrollIntoView({ block: "center" })');
  await app.screenshotWhenDrawn('lesson-offline-picture');

  await session.click(await session.findElement('main .lesson-view__complete'));
  await waitFor(async () => ((await storedKeys(session, 'progress')) ?? []).length === 1, { what: 'the completion record' });
  await goInside(session, '/courses/7');
  await waitFor(
    () => session.execute('return [...document.querySelectorAll("main a[href=\\"/courses/7/lessons/701\\"] [aria-label=\\"Completed\\"]")].length === 1'),
    { what: 'the check mark on the lesson row', timeoutMs: 10_000 },
  );
  await app.screenshotWhenDrawn('lesson-offline-course-marked');
  assert.equal(await app.close(), 0);
  app = undefined;
});
