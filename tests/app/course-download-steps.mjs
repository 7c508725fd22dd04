// Steps and reads shared by the tests of downloaded courses in the real app.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { appOrigin, goInside, makeHome, RunningApp, waitFor } from './harness.mjs';
import { appWithTestServer, demoAccount, port } from './test-content-server.mjs';

export const serverOrigin = `https://localhost:${port}`;
export const FRACTION_FILES = [
  '/uploads/fractions/cutting-a-pizza.mp4',
  '/uploads/fractions/cutting-a-pizza.webm',
  '/uploads/fractions/fraction-wall.png',
  '/uploads/fractions/fractions-worksheet.pdf',
  '/uploads/fractions/place-values.jpg',
  '/uploads/fractions/three-eighths.ogg',
];

export async function signIn(session) {
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/login`, { what: 'the sign-in page' });
  await session.sendKeys(await session.findElement('#email'), demoAccount.email);
  await session.sendKeys(await session.findElement('#password'), demoAccount.password);
  await session.click(await session.findElement('form button[type="submit"]'));
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses`, { what: 'the course list' });
}

// Goes to a course's page inside the loaded portal and presses "Download Course" once the
// button is usable.
export async function startDownloadOnCoursePage(session, courseId) {
  await goInside(session, `/courses/${courseId}`);
  await waitFor(
    () => session.execute('const b = [...document.querySelectorAll("main button")].find((x) => x.textContent === "Download Course" && !x.disabled); b?.click(); return Boolean(b);'),
    { what: 'the download button', timeoutMs: 15_000 },
  );
}

// Opens a course from its card on the course list, as a student does.
export async function openCourse(session, courseId) {
  const card = await waitFor(
    async () => {
      try {
        return await session.findElement(`main a.course-card[href="/courses/${courseId}"]`);
      } catch {
        return null;
      }
    },
    { what: `the card of course ${courseId}`, timeoutMs: 15_000 },
  );
  await session.click(card);
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses/${courseId}`, { what: `the page of course ${courseId}` });
}

// The buttons of the course page's action row, with their state.
export function actionButtons(session) {
  return session.execute('return [...document.querySelectorAll("main .course-detail__actions button")].map((button) => `${button.textContent}${button.disabled ? " (disabled)" : ""}`)');
}

export function lessonTitles(session) {
  return session.execute('return [...document.querySelectorAll("main a.lesson-row .lesson-row__title")].map((title) => title.textContent)');
}

export function unsavedLine(session) {
  return session.execute('return document.querySelector("main .course-detail__unsaved")?.textContent ?? null');
}

// What the page's storage holds: the keys of the media table and of the response cache,
// and the lessons of a course.
export function storage(session, courseId) {
  return session.executeAsync(
    `const [courseId, done] = arguments;
    const open = indexedDB.open('LearningAppDB');
    open.onerror = () => done({ error: String(open.error) });
    open.onsuccess = async () => {
      const db = open.result;
      const read = (table, fn) => new Promise((resolve, reject) => { const r = fn(db.transaction(table).objectStore(table)); r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });
      try {
        const media = await read('media', (s) => s.getAllKeys());
        // Which account downloaded a course is kept beside the course, not in its row.
        const downloads = await read('downloads', (s) => s.index('courseId').getAll(courseId));
        const lessons = await read('lessons', (s) => s.index('courseId').getAll(courseId));
        const cached = (await (await caches.open('learning-media-v1')).keys()).map((r) => r.url);
        db.close();
        done({ media: media.sort(), cached: cached.sort(), downloaded: downloads.some((row) => typeof row.downloadedAt === 'number'), lessons: lessons.length });
      } catch (error) {
        done({ error: String(error) });
      }
    };`,
    [courseId],
  );
}

function killApp(home) {
  const pid = Number(readFileSync(join(home, 'app.pid'), 'utf8').trim());
  process.kill(pid, 'SIGKILL');
}

// Starts a download of the large course, holds it where `hold` (a server control) says,
// kills the app there with SIGKILL and starts it again: the course must be either as before
// (`expected` "Download Course") or downloaded ("Re-sync"), never half-written, and a
// download from there must complete it.
export async function checkKilledDownload(server, hold, expected) {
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
    assert.deepEqual(await actionButtons(session), [expected]);
    const stored = await storage(session, '3');
    // Never half-written: either nothing of the bundle or all of its three lessons.
    assert.equal(stored.downloaded, expected === 'Re-sync');
    assert.equal(stored.lessons, expected === 'Re-sync' ? 3 : 0);
    if (expected === 'Re-sync') {
      await waitFor(async () => /could not be saved/.test((await unsavedLine(session)) ?? ''), { what: 'the line about unsaved files' });
    }

    await session.click(await session.findElement('main .course-detail__actions button'));
    await waitFor(async () => (await actionButtons(session)).join() === 'Re-sync' && (await unsavedLine(session)) === null && (await session.execute('return document.querySelector("main [aria-label=\'Downloading\u2026\']") === null')), {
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
