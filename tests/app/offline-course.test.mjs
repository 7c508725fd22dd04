import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { actionButtons, FRACTION_FILES, lessonTitles, openCourse, serverOrigin, signIn, storage, unsavedLine } from './course-download-steps.mjs';
import { appOrigin, makeHome, RunningApp, waitFor } from './harness.mjs';
import { startOfflineDriver } from './offline-driver.mjs';
import { appWithTestServer, TestContentServer } from './test-content-server.mjs';

let server;
let app;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await app?.end();
  await server?.stop();
});

test('a downloaded course opens after a restart without any network: lessons shown, Re-sync disabled, its files held', async () => {
  const home = makeHome();
  app = await RunningApp.launch(home, { app: appWithTestServer });
  await signIn(app.session);
  await openCourse(app.session, '7');
  await waitFor(async () => (await actionButtons(app.session)).includes('Download Course'), { what: 'the download button' });
  await app.session.click(await app.session.findElement('main .course-detail__actions button'));
  await waitFor(async () => (await actionButtons(app.session)).includes('Re-sync'), { what: 'the downloaded course', timeoutMs: 30_000 });
  const online = await storage(app.session, '7');
  assert.deepEqual(online.media, FRACTION_FILES.map((file) => serverOrigin + file));
  assert.deepEqual(online.cached, online.media);
  const titles = await lessonTitles(app.session);
  assert.ok(titles.length > 0);
  assert.equal(await app.close(), 0);
  app = undefined;

  const driver = await startOfflineDriver();
  try {
    app = await RunningApp.launch(home, { app: appWithTestServer, driver: driver.url });
    const { session } = app;
    await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses`, { what: 'the course list offline' });
    assert.equal(await session.execute('return navigator.onLine'), false);
    await openCourse(session, '7');
    await waitFor(async () => (await lessonTitles(session)).length === titles.length, { what: 'the lessons offline' });
    assert.deepEqual(await lessonTitles(session), titles);
    // Removing needs no connection.
    assert.deepEqual(await actionButtons(session), ['Re-sync (disabled)', 'Remove download']);
    assert.equal(await unsavedLine(session), null);
    const offline = await storage(session, '7');
    assert.deepEqual(offline.media, online.media);
    assert.deepEqual(offline.cached, online.cached);
    await app.screenshot('offline-course-after-restart');
    assert.equal(await app.close(), 0);
    app = undefined;
  } finally {
    await app?.end();
    app = undefined;
    await driver.stop();
  }
});

