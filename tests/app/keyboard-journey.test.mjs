import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { appOrigin, makeHome, RunningApp, waitFor, xdotool } from './harness.mjs';
import { appWithTestServer, demoAccount, TestContentServer } from './test-content-server.mjs';

// A student who uses the keyboard alone, with real key presses on the window: sign in, open
// a course, download it, study a lesson and go on to the next, take the assessment and read
// its review, and start signing out. Every stop is reached with Tab, and the control that
// has the focus shows it.

let server;
let app;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await app?.end();
  await server?.stop();
});


// What has the keyboard's focus, in words a failure message can show.
function focused(session) {
  return session.execute(`
    const element = document.activeElement;
    if (!element || element === document.body) return 'nothing';
    const text = (element.getAttribute('aria-label') || element.textContent || element.value || '').trim().replace(/\\s+/g, ' ').slice(0, 80);
    return element.tagName.toLowerCase() + (element.id ? '#' + element.id : '') + (element.getAttribute('href') ? '[' + element.getAttribute('href') + ']' : '') + ' "' + text + '"';
  `);
}

// Whether the focused control is drawn differently from its unfocused self: an outline or a
// ring of its own, which the page draws only for keyboard focus.
function focusIsVisible(session) {
  return session.execute(`
    const style = getComputedStyle(document.activeElement);
    return (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none';
  `);
}

async function press(session, key) {
  const before = await focused(session);
  xdotool('key', key);
  return before;
}

// Presses Tab until the focused control matches, as a student looks for it; fails when the
// page's whole tab order went by without it.
async function tabTo(session, matches, what) {
  const seen = [];
  for (let presses = 0; presses < 80; presses++) {
    const now = await focused(session);
    if (matches.test(now)) {
      assert.ok(await focusIsVisible(session), `the focus on ${what} is visible`);
      return;
    }
    seen.push(now);
    await press(session, 'Tab');
    // The next press waits until the page has moved the focus.
    await waitFor(async () => (await focused(session)) !== now, { what: `the focus to move on from ${now}`, timeoutMs: 5_000 }).catch(() => {});
  }
  assert.fail(`${what} was never reached with Tab; the focus went through: ${[...new Set(seen)].join(' | ')}`);
}

const pathIs = (session, path, timeoutMs = 15_000) => waitFor(async () => (await session.currentUrl()) === `${appOrigin}${path}`, { what: path, timeoutMs });

test('sign in, download, study, take the assessment and start signing out with the keyboard alone', { timeout: 600_000 }, async () => {
  app = await RunningApp.launch(makeHome(), { app: appWithTestServer });
  const { session } = app;
  await pathIs(session, '/login');
  const window = xdotool('search', '--onlyvisible', '--name', '^Quillorn$').split('\n')[0];
  xdotool('windowfocus', '--sync', window);

  await tabTo(session, /^input#email/, 'the email field');
  xdotool('type', '--delay', '20', demoAccount.email);
  await tabTo(session, /^input#password/, 'the password field');
  xdotool('type', '--delay', '20', demoAccount.password);
  await app.screenshotWhenDrawn('keyboard-01-sign-in');
  xdotool('key', 'Return');
  await pathIs(session, '/courses');

  await tabTo(session, /^a\[\/courses\/7\]/, 'the card of course 7');
  await app.screenshotWhenDrawn('keyboard-02-course-list');
  xdotool('key', 'Return');
  await pathIs(session, '/courses/7');

  await tabTo(session, /^button "Download Course"/, 'Download Course');
  xdotool('key', 'Return');
  await waitFor(() => session.execute('return [...document.querySelectorAll("main button")].some((button) => button.textContent === "Re-sync" && !button.disabled)'), {
    what: 'the finished download',
    timeoutMs: 60_000,
  });
  await app.screenshotWhenDrawn('keyboard-03-downloaded');

  await tabTo(session, /^a\[\/courses\/7\/lessons\/701\]/, 'the first lesson');
  xdotool('key', 'Return');
  await pathIs(session, '/courses/7/lessons/701');
  await tabTo(session, /^button "Mark as Complete"/, 'Mark as Complete');
  xdotool('key', 'space');
  // The next lesson is offered with the focus already on it.
  await waitFor(async () => /^a\[\/courses\/7\/lessons\/702\]/.test(await focused(session)), { what: 'the focus on the next lesson' });
  assert.ok(await focusIsVisible(session), 'the focus on the next lesson is visible');
  await app.screenshotWhenDrawn('keyboard-04-next-offered');
  xdotool('key', 'Return');
  await pathIs(session, '/courses/7/lessons/702');

  await session.navigate(`${appOrigin}/courses/7`).catch(() => {});
  await pathIs(session, '/courses/7');
  await tabTo(session, /^button "Start Assessment"|^a\[\/courses\/7\/assessment\]/, 'Start Assessment');
  xdotool('key', 'Return');
  await pathIs(session, '/courses/7/assessment');

  // Each question: a choice, then the button on; the new question takes the focus.
  for (let question = 1; ; question++) {
    await waitFor(() => session.execute('return document.querySelector("main [role=radio]") !== null'), { what: `question ${question}` });
    await tabTo(session, /^button "/, `a choice of question ${question}`);
    assert.equal(await session.execute('return document.activeElement.getAttribute("role")'), 'radio', `the first stop of question ${question} is a choice`);
    xdotool('key', 'space');
    await waitFor(() => session.execute('return document.activeElement.getAttribute("aria-checked") === "true"'), { what: `the choice of question ${question} taken` });
    if (question === 1) await app.screenshotWhenDrawn('keyboard-05-question');
    await tabTo(session, /^button "(Next Question|Finish)"/, `the way on from question ${question}`);
    const last = /Finish/.test(await focused(session));
    xdotool('key', 'Return');
    if (last) break;
    await waitFor(async () => (await session.execute('return document.activeElement.closest(".question-card") !== null')) === true, {
      what: `the focus on question ${question + 1}`,
    });
  }
  // The result takes the focus, and the review of every answer follows it. Storing the
  // attempt may take a while on a loaded machine; if the focus never comes, the failure says
  // where the page and the focus were instead.
  await waitFor(() => session.execute('return document.activeElement?.matches(".assessment-finished__title") ?? false'), { what: 'the focus on the result', timeoutMs: 30_000 }).catch(
    async (error) => {
      const where = await session.execute('return location.pathname + " | " + (document.querySelector("main")?.textContent ?? "").replace(/\\s+/g, " ").slice(0, 200)');
      // Whether the attempt reached the store tells a stalled store from a press that never arrived.
      const stored = await session.executeAsync(
        `const done = arguments[arguments.length - 1];
         const o = indexedDB.open('LearningAppDB');
         o.onerror = () => done('the store could not be opened');
         o.onsuccess = () => { const r = o.result.transaction('assessments').objectStore('assessments').count(); r.onsuccess = () => done(r.result + ' attempts stored'); r.onerror = () => done('the count failed'); };`,
      );
      throw new Error(`${error.message}; the focus on ${await focused(session)}, the page ${where}; ${stored}`);
    },
  );
  const reviewed = await session.execute('return document.querySelectorAll("main .attempt-review__item").length');
  assert.ok(reviewed >= 1, 'the review lists the answers');
  await app.screenshotWhenDrawn('keyboard-06-finished');
  await tabTo(session, /^a\[\/courses\/7\] "Back to Course"/, 'Back to Course');

  // Signing out with unsent work asks first; Escape keeps the session.
  await tabTo(session, /^button "Sign out"/, 'Sign out');
  xdotool('key', 'Return');
  await waitFor(() => session.execute('return document.querySelector("[role=alertdialog], dialog[open], [role=dialog]") !== null'), { what: 'the sign-out question' });
  assert.ok(await session.execute('return document.activeElement.closest("[role=alertdialog], dialog, [role=dialog]") !== null'), 'the question has the focus');
  await app.screenshotWhenDrawn('keyboard-08-sign-out-question');
  xdotool('key', 'Escape');
  await waitFor(() => session.execute('return document.querySelector("[role=alertdialog], dialog[open], [role=dialog]") === null'), { what: 'the question closed' });
  assert.match(await focused(session), /^button "Sign out"/, 'the focus is back on Sign out');
  assert.doesNotMatch(await session.currentUrl(), /\/login$/);
});
