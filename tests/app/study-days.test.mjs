import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { actionButtons, elementWithText, openCourse, signIn } from './course-download-steps.mjs';
import { appOrigin, goInside, makeHome, RunningApp, waitFor } from './harness.mjs';
import { appWithTestServer, TestContentServer } from './test-content-server.mjs';

// A student's everyday use of one course: a download cancelled halfway and finished later
// without fetching again what is held, lesson to lesson with Next and Previous, "Continue"
// on the course list, the review after an attempt, and the download removed again.

const HELD_FILE = '/uploads/fractions/cutting-a-pizza.mp4';

let server;
let app;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await app?.end();
  await server?.stop();
});

// Clicks the first element at `selector` whose text is `text`, once it is there and usable,
// brought into view first.
async function clickText(session, selector, text) {
  const element = await elementWithText(session, selector, text);
  await session.execute(
    '[...document.querySelectorAll(arguments[0])].find((element) => element.textContent.trim() === arguments[1])?.scrollIntoView({ block: "center" })',
    [selector, text],
  );
  await session.click(element);
}

const mediaCounts = async () => (await server.control('GET', '/__control/requests')).mediaCounts;
const pathIs = (session, path) => waitFor(async () => (await session.currentUrl()) === `${appOrigin}${path}`, { what: path });

test('cancel and finish a download, step through lessons, continue, review an attempt and remove the download', { timeout: 600_000 }, async () => {
  app = await RunningApp.launch(makeHome(), { app: appWithTestServer });
  const { session } = app;
  await signIn(session);

  // The download held on one file, cancelled there: the records stay, the held file is not kept.
  await openCourse(session, '7');
  await server.control('PUT', `/__control/media?path=${encodeURIComponent(HELD_FILE)}`, { reply: 'stall' });
  await clickText(session, 'main .course-detail__actions button', 'Download Course');
  await waitFor(async () => (await server.control('GET', '/__control/stalls')).held.length === 1, { what: 'the held file', timeoutMs: 30_000 });
  const fileLine = await waitFor(() => session.execute('return document.querySelector("main .course-detail__download-line span")?.textContent || null'), { what: 'the file line' });
  assert.match(fileLine, /^File \d+ of \d+$/);
  await app.screenshotWhenDrawn('study-01-downloading');
  await clickText(session, 'main .course-detail__download button', 'Cancel');
  await waitFor(async () => (await actionButtons(session)).join() === 'Re-sync,Remove download', { what: 'the course as downloaded after the cancel' });
  assert.equal(await session.execute('return document.querySelector("main [aria-label=\'Downloading\u2026\']")'), null);
  await server.control('DELETE', `/__control/media?path=${encodeURIComponent(HELD_FILE)}`);
  await server.control('POST', '/__control/stalls/release');

  // Re-sync fetches only what is missing: of the files asked for before the cancel, only the
  // one it cut off is asked for again.
  const before = await mediaCounts();
  await clickText(session, 'main .course-detail__actions button', 'Re-sync');
  await waitFor(
    async () => (await actionButtons(session)).join() === 'Re-sync,Remove download' && (await session.execute('return document.querySelector("main [aria-label=\'Downloading\u2026\']") === null')),
    { what: 'the finished download', timeoutMs: 60_000 },
  );
  const after = await mediaCounts();
  const again = Object.keys(before).filter((path) => path.startsWith('/uploads/fractions/') && after[path] > before[path]);
  assert.deepEqual(again, [HELD_FILE], 'only the file the cancel cut off is requested again');
  assert.ok(Object.keys(before).length >= 2, 'some files were held before the cancel');
  const storage = await session.execute('return document.querySelector("main .course-detail__storage")?.textContent ?? null');
  assert.match(storage, /^Uses [\d.]+ (MB|KB) on this computer$/);
  await app.screenshotWhenDrawn('study-02-downloaded');

  // Lesson to lesson.
  await clickText(session, 'main a.lesson-row .lesson-row__title', 'What a Fraction Means');
  await pathIs(session, '/courses/7/lessons/701');
  await clickText(session, 'main .lesson-view__complete', 'Mark as Complete');
  // The way on is offered at once, with the keyboard's focus on it.
  await waitFor(() => session.execute('return document.activeElement?.matches(".lesson-steps__next--offered") ?? false'), { what: 'the next lesson offered' });
  await app.screenshotWhenDrawn('study-03-next-offered');
  await session.click(await session.findElement('main .lesson-steps__next'));
  await pathIs(session, '/courses/7/lessons/702');
  await waitFor(() => session.execute('return document.querySelector("main .lesson-view__title")?.textContent === "Equivalent Fractions"'), { what: 'the second lesson' });
  await clickText(session, 'main .lesson-steps a .lesson-steps__label', '\u2190 Previous');
  await pathIs(session, '/courses/7/lessons/701');
  await goInside(session, '/courses/7/lessons/704');
  await clickText(session, 'main .lesson-steps a .lesson-steps__label', 'Start Assessment');
  await pathIs(session, '/courses/7/assessment');

  // An attempt, always the first choice, then its review with the correct answers.
  for (let question = 1; ; question++) {
    await waitFor(() => session.execute('return document.querySelector("main .assessment-header span")?.textContent?.startsWith(`Question ${arguments[0]} of`) ?? false', [question]), {
      what: `question ${question}`,
    });
    await session.click(await session.findElement('main [role=radio]'));
    const last = await session.execute('return [...document.querySelectorAll("main .assessment__actions button")].some((button) => button.textContent === "Finish")');
    await clickText(session, 'main .assessment__actions button', last ? 'Finish' : 'Next Question');
    if (last) break;
  }
  const review = await waitFor(
    () =>
      session.execute(`const items = [...document.querySelectorAll('main ol.attempt-review > li')];
        return items.length > 0 && items.map((item) => ({ mark: item.querySelector('.attempt-review__mark').textContent, correct: [...item.querySelectorAll('p')].some((p) => p.textContent.startsWith('Correct answer: ')) }))`),
    { what: 'the review' },
  );
  assert.equal(review.length, 5);
  assert.ok(review.every(({ correct }) => correct), 'each question shows its correct answer');
  await app.screenshotWhenDrawn('study-04-review');

  // "Continue" on the course list names the last lesson opened: the fourth.
  await goInside(session, '/courses');
  const continueLink = await waitFor(() => session.execute('return document.querySelector("main a.continue-link[href=\'/courses/7/lessons/704\']")?.textContent ?? null'), { what: 'Continue on the card' });
  assert.equal(continueLink, 'Continue: Comparing and Ordering');
  await app.screenshotWhenDrawn('study-05-continue');

  // The download removed: asked first, then the course is not downloaded, the work kept.
  await openCourse(session, '7');
  await clickText(session, 'main .course-detail__actions button', 'Remove download');
  await waitFor(() => session.execute('return document.querySelector("main [role=alertdialog]") !== null'), { what: 'the question before removing' });
  await app.screenshotWhenDrawn('study-06-remove-asked');
  await clickText(session, 'main [role=alertdialog] button', 'Remove download');
  await waitFor(async () => (await actionButtons(session)).join() === 'Download Course', { what: 'the course as not downloaded' });
  const kept = await session.executeAsync(`const done = arguments[arguments.length - 1];
    const opening = indexedDB.open('LearningAppDB');
    opening.onsuccess = () => {
      const t = opening.result.transaction(['progress', 'assessments', 'lessons', 'media']);
      const counts = {};
      for (const name of ['progress', 'assessments', 'lessons', 'media']) t.objectStore(name).count().onsuccess = (event) => (counts[name] = event.target.result);
      t.oncomplete = () => { opening.result.close(); done(counts); };
    };`);
  assert.deepEqual(kept, { progress: 2, assessments: 1, lessons: 0, media: 0 });
  await app.screenshotWhenDrawn('study-07-removed');
  assert.equal(await app.close(), 0);
  app = undefined;
});
