import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startDownloadOnCoursePage } from './course-download-steps.mjs';
import { appOrigin, goInside, makeHome, root, RunningApp, waitFor } from './harness.mjs';
import { appWithTestServer, demoAccount, TestContentServer } from './test-content-server.mjs';

// The classroom sequence in the desktop app: two students on one computer, one after the
// other. Each student's records reach the server under their own account only, each sees
// only their own work, and signing out with work unsent asks first.

const secondAccount = JSON.parse(readFileSync(join(root, 'tools/content-server/second-demo-account.json'), 'utf8'));

let server;
let app;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await app?.end();
  await server?.stop();
});

async function signInAs(session, account) {
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/login`, { what: 'the sign-in page' });
  await session.sendKeys(await session.findElement('#email'), account.email);
  await session.sendKeys(await session.findElement('#password'), account.password);
  await session.click(await session.findElement('form button[type="submit"]'));
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses`, { what: 'the course list' });
}

const statusLine = (session) => session.execute('return document.querySelector("header .sync-status")?.textContent ?? null');

async function waitForStatus(session, expected, what) {
  await waitFor(async () => {
    const line = await statusLine(session);
    return typeof expected === 'string' ? line === expected : expected.test(line ?? '');
  }, { what, timeoutMs: 30_000 });
}

async function clickButton(session, scope, text) {
  await waitFor(
    () =>
      session.execute(
        'const b = [...document.querySelectorAll(arguments[0] + " button")].find((x) => x.textContent.trim() === arguments[1] && !x.disabled); b?.click(); return Boolean(b);',
        [scope, text],
      ),
    { what: `${scope} button "${text}"`, timeoutMs: 15_000 },
  );
}

const question = (session) =>
  session.execute(`const d = document.querySelector('dialog[open]');
    return d ? { role: d.getAttribute('role'), title: d.querySelector('h2').textContent, text: d.querySelector('p').textContent,
      buttons: [...d.querySelectorAll('button')].map((b) => b.textContent), focusInside: d.contains(document.activeElement) } : null`);

async function uploadedTopics() {
  const { progress } = await server.control('GET', '/__control/uploads');
  return progress.flatMap((batch) => batch.records.map((record) => [batch.accountId, record.topic]));
}

test('two students on one computer: each record reaches the server once, under its own account', { timeout: 300_000 }, async () => {
  app = await RunningApp.launch(makeHome(), { app: appWithTestServer });
  const { session } = app;

  await signInAs(session, demoAccount);
  await startDownloadOnCoursePage(session, '21');
  await waitFor(() => session.execute('return [...document.querySelectorAll("main button")].some((b) => b.textContent === "Re-sync" && !b.disabled)'), {
    what: 'the downloaded course',
    timeoutMs: 60_000,
  });
  await goInside(session, '/courses/21/lessons/2101');
  await clickButton(session, 'main', 'Mark as Complete');
  await waitForStatus(session, '1 not synced', 'the unsent count of student 1');

  await clickButton(session, 'aside', 'Sign out');
  await waitFor(async () => (await question(session)) !== null, { what: 'the question before signing out' });
  assert.deepEqual(await question(session), {
    role: 'alertdialog',
    title: '1 record has not been sent to the school yet.',
    text: 'They stay on this computer and are sent the next time you sign in and press Sync.',
    buttons: ['Sync now', 'Sign out', 'Cancel'],
    focusInside: true,
  });
  await app.screenshotWhenDrawn('shared-computer-01-sign-out-question');
  await clickButton(session, 'dialog', 'Sign out');

  // Student 2: nothing of student 1's is shown or sent, and Sync succeeds.
  await signInAs(session, secondAccount);
  await waitForStatus(session, '', 'an empty status line for student 2');
  await clickButton(session, 'header', 'Sync');
  await waitForStatus(session, /^Synced \d/, 'student 2\'s sync');
  assert.deepEqual(await uploadedTopics(), []);
  await goInside(session, '/progress');
  await waitFor(() => session.execute('return document.querySelector("main")?.textContent.includes("No downloaded courses yet.")'), { what: 'student 2\'s empty progress view' });

  await clickButton(session, 'aside', 'Sign out');
  // Student 1 again: the record waits, and goes up under student 1.
  await signInAs(session, demoAccount);
  await waitForStatus(session, '1 not synced', 'student 1\'s unsent record after signing in again');
  await clickButton(session, 'header', 'Sync');
  await waitForStatus(session, /^Synced \d/, 'student 1\'s sync');
  assert.deepEqual(await uploadedTopics(), [[1, 'One Paragraph, One Idea']]);
});
