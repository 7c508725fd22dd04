import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { actionButtons, elementWithText, openCourse, signIn } from './course-download-steps.mjs';
import { appOrigin, makeHome, RunningApp, waitFor } from './harness.mjs';
import { startOfflineDriver } from './offline-driver.mjs';
import { appWithTestServer, TestContentServer } from './test-content-server.mjs';

// A student's whole way through the app against the content server: sign in, download a
// course, study a lesson, take the assessment, look at the progress with no network at all,
// and send the work to the server with Sync once the network is back.

const HELD_FILE = '/uploads/fractions/fractions-worksheet.pdf';

// Course 7's five questions with the choice the student makes: all right but the second.
const CHOICES = [
  { question: 'In the fraction 3/8, what does the 8 tell you?', choice: 'How many equal parts the whole is split into', right: true },
  { question: 'Which fraction is equivalent to 2/3?', choice: '3/4', right: false, rightChoice: '4/6' },
  { question: 'What is 12/16 in its simplest form?', choice: '3/4', right: true },
  { question: 'What is 3/8 written as a decimal?', choice: '0.375', right: true },
  { question: 'Which list is in order from smallest to largest?', choice: '0.58, 0.6, 5/8', right: true },
];

let server;
let app;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await app?.end();
  await server?.stop();
});

// WebDriver's own reference to the element at `selector` once it stands still: the lesson's
// frames and players change the layout while they load, and a click aimed at where the
// element was lands on something else.
async function settledElement(session, selector) {
  let last = '';
  await waitFor(async () => {
    const now = JSON.stringify(await session.execute('const r = document.querySelector(arguments[0])?.getBoundingClientRect(); return r ? [r.x, r.y, r.width, r.height, scrollY] : null', [selector]));
    const settled = now !== 'null' && now === last;
    last = now;
    return settled;
  }, { what: `${selector} to stand still` });
  return session.findElement(selector);
}

async function clickText(session, selector, text) {
  await session.click(await elementWithText(session, selector, text));
}

// All rows of one table of the page's database, in key order.
function storedRows(session, table) {
  return session.executeAsync(
    `const [table, done] = arguments;
     const opening = indexedDB.open('LearningAppDB');
     opening.onerror = () => done({ error: String(opening.error) });
     opening.onsuccess = () => {
       const database = opening.result;
       const reading = database.transaction(table).objectStore(table).getAll();
       reading.onsuccess = () => { done(reading.result); database.close(); };
       reading.onerror = () => { done({ error: String(reading.error) }); database.close(); };
     };`,
    [table],
  );
}

// The header as the student reads it: connectivity, the status line beside Sync, and the button.
function header(session) {
  return session.execute(`return {
    connectivity: document.querySelector('header .online-indicator__word')?.textContent ?? null,
    status: document.querySelector('header .sync-status')?.textContent ?? null,
    sync: (() => { const b = document.querySelector('header .sync-button'); return b ? (b.disabled ? 'disabled' : 'enabled') : null; })(),
    spinning: document.querySelector('header .sync-button .spin') !== null,
  }`);
}

// The assessment's choices with their marks, as shown.
function choiceMarks(session) {
  return session.execute(
    'return [...document.querySelectorAll("main [role=radiogroup] [role=radio]")].map((choice) => [choice.textContent, choice.getAttribute("aria-checked"), choice.dataset.look])',
  );
}

// The progress view's cards as text: title, bars, and the rows of each section.
function progressCards(session) {
  return session.execute(`return [...document.querySelectorAll('main .progress-card')].map((card) => ({
    title: card.querySelector('.progress-card__title').textContent,
    bars: [...card.querySelectorAll('[role=progressbar]')].map((bar) => bar.getAttribute('aria-label') + ' ' + bar.getAttribute('aria-valuenow')),
    sections: [...card.querySelectorAll('.progress-card__section')].map((section) => ({
      heading: section.querySelector('h4').textContent,
      rows: [...section.querySelectorAll('.progress-card__row')].map((row) => [...row.children].map((cell) => (cell.querySelector('.progress-card__score') ?? cell).textContent)),
    })),
  }))`);
}

function uploadRequests() {
  return server.control('GET', '/__control/requests').then(({ counts }) => ({ progress: counts.progress ?? 0, assessments: counts.assessments ?? 0, course: counts.course ?? 0 }));
}

test('a student downloads a course, studies, takes the assessment, sees the progress offline and syncs it', { timeout: 600_000 }, async () => {
  const home = makeHome();
  app = await RunningApp.launch(home, { app: appWithTestServer });
  let { session } = app;
  await signIn(session);
  await waitFor(() => session.execute('return document.querySelectorAll("main a.course-card").length >= 4'), { what: 'the course cards', timeoutMs: 15_000 });
  assert.deepEqual(await header(session), { connectivity: 'Online', status: '', sync: 'enabled', spinning: false });
  await app.screenshotWhenDrawn('journey-01-course-list');

  // The download, held on one file long enough to see it under way.
  await openCourse(session, '7');
  await waitFor(async () => (await actionButtons(session)).includes('Download Course'), { what: 'the download button' });
  await app.screenshotWhenDrawn('journey-02-course-before-download');
  await server.control('PUT', `/__control/media?path=${encodeURIComponent(HELD_FILE)}`, { reply: 'stall' });
  await session.click(await session.findElement('main .course-detail__actions button'));
  await waitFor(async () => (await server.control('GET', '/__control/stalls')).held.length === 1, { what: 'the held file', timeoutMs: 30_000 });
  // The records are stored before the files: the page follows them and shows the course as
  // downloaded, its button disabled until the files are done.
  await waitFor(async () => (await actionButtons(session)).join() === 'Re-sync (disabled),Remove download (disabled)', { what: 'the stored course while its files download' });
  assert.equal((await header(session)).sync, 'disabled', 'no Sync while a course downloads');
  await app.screenshotWhenDrawn('journey-03-course-downloading');
  await server.control('DELETE', `/__control/media?path=${encodeURIComponent(HELD_FILE)}`);
  await server.control('POST', '/__control/stalls/release');
  await waitFor(
    async () => (await actionButtons(session)).join() === 'Re-sync,Remove download' && (await session.execute('return document.querySelector("main [aria-label=\'Downloading\u2026\']") === null')),
    { what: 'the downloaded course', timeoutMs: 60_000 },
  );
  await waitFor(() => session.execute('return document.querySelectorAll("main a.lesson-row").length === 4'), { what: 'the four lessons' });
  await app.screenshotWhenDrawn('journey-04-course-downloaded');

  // The first lesson: its document, players and picture, then marked complete.
  await clickText(session, 'main a.lesson-row .lesson-row__title', 'What a Fraction Means');
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses/7/lessons/701`, { what: 'the lesson' });
  await waitFor(() => session.execute('const o = document.querySelector("main .document-viewer object"); return o !== null && o.getBoundingClientRect().height >= 400'), {
    what: 'the document frame',
    timeoutMs: 15_000,
  });
  await app.screenshotWhenDrawn('journey-05-lesson-top');
  await session.execute('document.querySelector("main .document-viewer").scrollIntoView({ block: "start" })');
  await app.screenshotWhenDrawn('journey-06-lesson-document');
  await session.execute('document.querySelector("main video").scrollIntoView({ block: "start" })');
  await app.screenshotWhenDrawn('journey-07-lesson-players');
  await waitFor(() => session.execute('const i = document.querySelector("main img.lesson-view__image"); return i !== null && i.complete && i.naturalWidth > 0'), { what: 'the picture' });
  await session.execute('document.querySelector("main img.lesson-view__image").scrollIntoView({ block: "center" })');
  await app.screenshotWhenDrawn('journey-08-lesson-picture');
  // Brought into view first: a click that has to scroll the page itself can land where the
  // button was before the scroll.
  await session.execute('document.querySelector("main .lesson-view__complete").scrollIntoView({ block: "center" })');
  await session.click(await settledElement(session, 'main .lesson-view__complete'));
  // Under load a WebDriver click can land while the lesson's players still move the button;
  // a press that recorded nothing is pressed again, and exactly one record must result.
  const recorded = () => waitFor(async () => (await storedRows(session, 'progress')).length === 1, { what: 'the completion record', timeoutMs: 4_000 });
  if (!(await recorded().then(() => true, () => false))) {
    await session.click(await settledElement(session, 'main .lesson-view__complete'));
    await waitFor(async () => (await storedRows(session, 'progress')).length === 1, { what: 'the completion record' });
  }
  await waitFor(async () => (await header(session)).status === '1 not synced', { what: 'the count of unsent records to read 1' });
  await app.screenshotWhenDrawn('journey-09-lesson-marked');

  await clickText(session, 'main a', '\u2190 Back to course');
  await waitFor(
    () => session.execute('return document.querySelectorAll("main a[href=\\"/courses/7/lessons/701\\"] [aria-label=\\"Completed\\"]").length === 1'),
    { what: 'the check mark on the lesson row' },
  );
  await app.screenshotWhenDrawn('journey-10-course-lesson-done');

  // The assessment: a verdict shown for a right and for a wrong choice, the rest just answered.
  await clickText(session, 'main a', 'Start Assessment');
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses/7/assessment`, { what: 'the assessment' });
  for (const [index, step] of CHOICES.entries()) {
    const position = `Question ${index + 1} of ${CHOICES.length}`;
    await waitFor(
      () => session.execute('return document.querySelector("main .assessment-header span")?.textContent === arguments[0] && document.querySelector("main .question-card__text")?.textContent === arguments[1]', [position, step.question]),
      { what: position },
    );
    if (index === 0) await app.screenshotWhenDrawn('journey-11-assessment-question');
    await clickText(session, 'main [role=radio]', step.choice);
    await waitFor(async () => (await choiceMarks(session)).some(([text, checked]) => text === step.choice && checked === 'true'), { what: `"${step.choice}" chosen` });
    if (index <= 1) {
      await clickText(session, 'main .assessment__actions button', 'Check Answer');
      const verdict = step.right ? '\u2713 Correct' : '\u2717 Incorrect';
      const marks = await waitFor(async () => {
        const shown = await choiceMarks(session);
        return shown.some(([text]) => text === step.choice + verdict) ? shown : null;
      }, { what: `the verdict on "${step.choice}"` });
      // Only the chosen answer is marked: a wrong choice does not give the right one away.
      assert.deepEqual(
        marks.filter(([, , look]) => look !== 'plain'),
        [[step.choice + verdict, 'true', step.right ? 'correct' : 'incorrect']],
      );
      if (!step.right) assert.ok(marks.some(([text, , look]) => text === step.rightChoice && look === 'plain'));
      await app.screenshotWhenDrawn(`journey-12-assessment-verdict-${step.right ? 'right' : 'wrong'}`);
    }
    await clickText(session, 'main .assessment__actions button', index === CHOICES.length - 1 ? 'Finish' : 'Next Question');
  }
  const finished = await waitFor(
    () => session.execute('const card = document.querySelector("main .assessment-finished__card"); return card && [...card.querySelectorAll("h2, p")].map((line) => line.textContent)'),
    { what: 'the finished card' },
  );
  assert.deepEqual(finished, ['Assessment Complete', '4 / 5 correct', '80%']);
  await waitFor(async () => (await header(session)).status === '3 not synced', { what: 'the count of unsent records' });
  await app.screenshotWhenDrawn('journey-13-assessment-finished');

  const progress = await storedRows(session, 'progress');
  const results = await storedRows(session, 'assessments');
  assert.deepEqual(
    progress.map(({ courseId, lessonId, topic, completionPercent, score, synced }) => ({ courseId, lessonId, topic, completionPercent, score, synced })),
    [
      { courseId: '7', lessonId: '701', topic: 'What a Fraction Means', completionPercent: 100, score: 100, synced: 0 },
      { courseId: '7', lessonId: 'assessment', topic: 'Assessment', completionPercent: 100, score: 80, synced: 0 },
    ],
  );
  assert.equal(results.length, 1);
  assert.equal(results[0].score, 80);
  assert.deepEqual(
    results[0].answers.map(({ correct }) => correct),
    CHOICES.map(({ right }) => right),
  );
  assert.equal(await app.close(), 0);
  app = undefined;

  // No network at all: the page knows it is offline and everything it shows comes from storage.
  const offlineDriver = await startOfflineDriver();
  try {
    app = await RunningApp.launch(home, { app: appWithTestServer, driver: offlineDriver.url });
    ({ session } = app);
    await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses`, { what: 'the course list offline' });
    assert.equal(await session.execute('return navigator.onLine'), false);
    await waitFor(async () => (await header(session)).status === '3 not synced', { what: 'the unsent count offline' });
    assert.deepEqual(await header(session), { connectivity: 'Offline', status: '3 not synced', sync: 'disabled', spinning: false });
    await app.screenshotWhenDrawn('journey-14-offline-course-list');

    await session.click(await session.findElement('aside a[href="/progress"]'));
    await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/progress`, { what: 'the progress view' });
    const attemptDate = await session.execute('return new Intl.DateTimeFormat().format(new Date(arguments[0]))', [results[0].completedAt]);
    const expectedCards = [
      {
        title: 'Fractions and Decimals',
        bars: ['Completion 25', 'Avg Score 80'],
        sections: [
          {
            heading: 'Topics',
            rows: [
              ['What a Fraction Means', '100% complete \u00b7 100% score'],
              ['Assessment', '100% complete \u00b7 80% score'],
            ],
          },
          { heading: 'Assessment History', rows: [[attemptDate, '80%']] },
        ],
      },
    ];
    await waitFor(async () => JSON.stringify(await progressCards(session)) === JSON.stringify(expectedCards), { what: 'the progress card', timeoutMs: 15_000 }).catch(() => {});
    assert.deepEqual(await progressCards(session), expectedCards);
    await app.screenshotWhenDrawn('journey-15-offline-progress');

    await session.click(await session.findElement('aside a[href="/courses"]'));
    await openCourse(session, '7');
    await waitFor(async () => (await actionButtons(session)).join() === 'Re-sync (disabled),Remove download', { what: 'the course page offline' });
    await app.screenshotWhenDrawn('journey-16-offline-course');
    assert.equal(await app.close(), 0);
    app = undefined;
  } finally {
    await app?.end();
    app = undefined;
    await offlineDriver.stop();
  }
  // Nothing can have reached the server from inside the namespace.
  assert.deepEqual(await server.control('GET', '/__control/uploads'), { progress: [], assessments: [] });

  // The network is back: one Sync sends exactly the stored records, a second sends nothing.
  app = await RunningApp.launch(home, { app: appWithTestServer });
  ({ session } = app);
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses`, { what: 'the course list online' });
  await waitFor(async () => {
    const shown = await header(session);
    return shown.connectivity === 'Online' && shown.sync === 'enabled' && shown.status === '3 not synced';
  }, { what: 'Sync to be offered' });
  const beforeSync = await uploadRequests();
  await session.click(await session.findElement('header .sync-button'));
  await waitFor(async () => /^Synced \S/.test((await header(session)).status), { what: 'the line "Synced"', timeoutMs: 60_000 });
  await waitFor(async () => (await header(session)).sync === 'enabled', { what: 'the sync to end' });
  await app.screenshotWhenDrawn('journey-17-synced');

  // Every member as stored but the owner, which stays on the computer (the token names the account).
  const sent = (rows) => rows.map(({ owner, ...members }) => (assert.equal(owner, '1'), members));
  const uploads = await server.control('GET', '/__control/uploads');
  assert.deepEqual(uploads.progress.map((batch) => batch.records), [sent(progress)]);
  assert.deepEqual(uploads.assessments.map((batch) => batch.records), [sent(results)]);
  const afterFirst = await uploadRequests();
  assert.deepEqual(
    { progress: afterFirst.progress - beforeSync.progress, assessments: afterFirst.assessments - beforeSync.assessments },
    { progress: 1, assessments: 1 },
  );
  assert.ok(afterFirst.course > beforeSync.course, 'the sync downloads the course again');
  assert.deepEqual((await storedRows(session, 'progress')).map((row) => row.synced), [1, 1]);
  assert.deepEqual((await storedRows(session, 'assessments')).map((row) => row.synced), [1]);

  await session.click(await session.findElement('header .sync-button'));
  await waitFor(async () => (await uploadRequests()).course > afterFirst.course && (await header(session)).sync === 'enabled', {
    what: 'the second sync to end',
    timeoutMs: 60_000,
  });
  const afterSecond = await uploadRequests();
  assert.deepEqual({ progress: afterSecond.progress, assessments: afterSecond.assessments }, { progress: afterFirst.progress, assessments: afterFirst.assessments });
  assert.deepEqual(await server.control('GET', '/__control/uploads'), uploads);
  assert.match((await header(session)).status, /^Synced \S/);
  await session.click(await session.findElement('aside a[href="/progress"]'));
  await waitFor(async () => (await progressCards(session)).length === 1, { what: 'the progress view online' });
  await app.screenshotWhenDrawn('journey-18-progress-after-sync');
  assert.equal(await app.close(), 0);
  app = undefined;
});
