import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { actionButtons, openCourse, signIn, storage, unsavedLine } from './course-download-steps.mjs';
import { appOrigin, makeHome, RunningApp, waitFor } from './harness.mjs';
import { appWithTestServer, TestContentServer } from './test-content-server.mjs';

// A download of the large course held where a row's server control says, the app killed
// there with SIGKILL and started again: the course must be either as before ("Download
// Course") or downloaded ("Re-sync"), never half-written, and a download from there must
// complete it.
const CASES = [
  {
    name: 'an app killed while its download waits for the bundle starts again with the course as before, and a download completes it',
    hold: ['PUT', '/__control/routes/course', { reply: 'stall', times: 1 }],
    expected: 'Download Course',
  },
  {
    name: 'an app killed while its download caches media files starts again with the course downloaded, the missing files counted, and a re-sync completes it',
    hold: ['PUT', `/__control/media?path=${encodeURIComponent('/uploads/rivers/nile-flood.webm')}`, { reply: 'stall', times: 1 }],
    expected: 'Re-sync',
  },
];

let server;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await server?.stop();
});

for (const { name, hold, expected } of CASES) {
  test(name, () => checkKilledDownload(hold, expected));
}

function killApp(home) {
  const pid = Number(readFileSync(join(home, 'app.pid'), 'utf8').trim());
  process.kill(pid, 'SIGKILL');
}

async function checkKilledDownload(hold, expected) {
  let app;
  try {
    await server.control('POST', '/__control/reset');
    const home = makeHome();
    app = await RunningApp.launch(home, { app: appWithTestServer });
    await signIn(app.session);
    await openCourse(app.session, '3');
    await server.control(...hold);
    await waitFor(async () => (await actionButtons(app.session)).includes('Download Course'), { what: 'the download button' });
    await app.session.click(await app.session.findElement('main .course-detail__actions button'));
    await waitFor(async () => (await server.control('GET', '/__control/stalls')).held.length === 1, { what: 'the download to be held', timeoutMs: 20_000 });
    killApp(home);
    await waitFor(() => app.exitStatus() !== null, { what: 'the killed app to end' });
    await app.end();
    await server.control('POST', '/__control/stalls/release');

    app = await RunningApp.launch(home, { app: appWithTestServer });
    const { session } = app;
    await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses`, { what: 'the course list after the restart' });
    await openCourse(session, '3');
    await waitFor(async () => (await actionButtons(session)).length > 0, { what: 'the actions' });
    // A downloaded course can also be removed.
    assert.deepEqual(await actionButtons(session), expected === 'Re-sync' ? [expected, 'Remove download'] : [expected]);
    const stored = await storage(session, '3');
    // Never half-written: either nothing of the bundle or all of its three lessons.
    assert.equal(stored.downloaded, expected === 'Re-sync');
    assert.equal(stored.lessons, expected === 'Re-sync' ? 3 : 0);
    if (expected === 'Re-sync') {
      await waitFor(async () => /could not be saved/.test((await unsavedLine(session)) ?? ''), { what: 'the line about unsaved files' });
    }

    await session.click(await session.findElement('main .course-detail__actions button'));
    await waitFor(async () => (await actionButtons(session)).join() === 'Re-sync,Remove download' && (await unsavedLine(session)) === null && (await session.execute('return document.querySelector("main [aria-label=\'Downloading\u2026\']") === null')), {
      what: 'the completed download',
      timeoutMs: 60_000,
    });
    const completed = await storage(session, '3');
    assert.equal(completed.media.filter((url) => url.includes('/uploads/rivers/')).length, 38);
    assert.equal(completed.lessons, 3);
    assert.equal(await app.close(), 0);
  } finally {
    await app?.end();
  }
}
