import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { goInside, makeHome, readAccessibilityTree, RunningApp, startAccessibilityBus, startSessionBus, useSessionBus, waitFor, xdotool } from './harness.mjs';
import { signIn, startDownloadOnCoursePage } from './course-download-steps.mjs';
import { appWithTestServer, TestContentServer } from './test-content-server.mjs';

// A student tabbing through a lesson's video and audio players must land only on what the
// window draws: the player itself, with the page's focus ring, or one of the engine's
// controls that is laid out inside the player. The controls live in the engine's closed
// shadow tree, where the page's focus stays on the player; the accessibility tree, read as
// a screen reader would on a session bus of this test's own, says which control has it.

// Lesson 1202 of course 12 holds one video and one audio clip, and no document (whose
// viewer would keep the keys to itself).
const LESSON = '/courses/12/lessons/1202';

let server;
let bus;
let accessibility;
let app;
before(async () => {
  server = await TestContentServer.start();
  bus = await startSessionBus();
  accessibility = await startAccessibilityBus(bus);
});
after(async () => {
  await app?.end();
  await accessibility?.stop();
  await bus?.stop();
  await server?.stop();
});


const mediaControls = () => readAccessibilityTree(bus, 'media-controls.py');

const nameOf = (control) => `${control.role} "${control.name}"`;
const hasArea = (box) => box.width > 0 && box.height > 0;
const inside = (inner, outer) =>
  inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.x + inner.width <= outer.x + outer.width + 1 && inner.y + inner.height <= outer.y + outer.height + 1;

// Where the page's focus is: a player (by its place among the lesson's players), the
// button that ends the walk, or something else, named for a failure message.
function pageFocus(session) {
  return session.execute(`
    const element = document.activeElement;
    const players = [...document.querySelectorAll('main video, main audio')];
    const style = getComputedStyle(element);
    return {
      player: players.indexOf(element),
      end: element.matches('main .lesson-view__complete'),
      what: element === document.body ? 'nothing' : element.localName + ' "' + (element.getAttribute('aria-label') || element.textContent || '').trim().slice(0, 40) + '"',
      ring: (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none',
      viewport: { x: 0, y: 0, width: innerWidth, height: innerHeight },
    };
  `);
}

// Presses Tab once and waits until the page has handled it: the key reaches the document
// even while the focus moves inside a player's controls, which the page cannot see.
async function pressTab(session) {
  const seen = await session.execute('return window.tabsSeen');
  xdotool('key', 'Tab');
  await waitFor(() => session.execute('return window.tabsSeen > arguments[0]', [seen]), { what: 'the page to see Tab' });
  await session.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))');
}

// Tabs from "← Back to course" to "Mark as Complete" and checks every stop inside a player.
// Returns, per player, the stops on the player itself and the controls reached in order,
// with the controls laid out when the last of them had the focus.
async function walkThroughPlayers(session, state) {
  await session.execute('document.querySelector("main a").focus()');
  const walks = new Map();
  for (let presses = 0; presses < 60; presses++) {
    await pressTab(session);
    const focus = await pageFocus(session);
    if (focus.end) return [...walks.values()];
    if (focus.player < 0) continue;
    assert.notEqual(focus.what, 'nothing', `${state}: the focus was lost after ${presses + 1} presses`);

    const players = await mediaControls();
    const player = players[focus.player];
    assert.ok(player, `${state}: player ${focus.player} is missing from the accessibility tree`);
    const walk = walks.get(focus.player) ?? { player: player.role, ownStops: 0, reached: [], laidOut: [] };
    walks.set(focus.player, walk);
    const control = player.controls.find((candidate) => candidate.focused);
    if (!control) {
      assert.ok(player.focused, `${state}: Tab stopped in the ${player.role} player on nothing the accessibility tree shows`);
      assert.ok(focus.ring, `${state}: the ${player.role} player has the focus but the page draws no ring around it`);
      walk.ownStops += 1;
      continue;
    }
    const where = `${state}: ${nameOf(control)} of the ${player.role} player`;
    assert.ok(control.showing && hasArea(control.box), `${where} takes a Tab stop but is not laid out (${JSON.stringify(control.box)})`);
    assert.ok(inside(control.box, player.box), `${where} lies outside its player: ${JSON.stringify(control.box)} in ${JSON.stringify(player.box)}`);
    assert.ok(inside(control.box, focus.viewport), `${where} has the focus out of sight: ${JSON.stringify(control.box)}`);
    walk.reached.push(nameOf(control));
    walk.laidOut = player.controls.filter((candidate) => candidate.showing && hasArea(candidate.box)).map(nameOf);
  }
  assert.fail(`${state}: "Mark as Complete" was never reached with Tab`);
}

test('every Tab stop inside a lesson\'s players lands on the player or on a control the window draws, each once', async () => {
  const home = makeHome();
  useSessionBus(home, bus);
  app = await RunningApp.launch(home, { app: appWithTestServer });
  const { session } = app;
  await signIn(session);
  await startDownloadOnCoursePage(session, '12');
  await waitFor(() => session.execute('return [...document.querySelectorAll("main button")].some((button) => button.textContent === "Re-sync" && !button.disabled)'), {
    what: 'the finished download',
    timeoutMs: 60_000,
  });
  await goInside(session, LESSON);
  await waitFor(() => session.execute('return [...document.querySelectorAll("main video, main audio")].map((m) => m.readyState >= 2).join() === "true,true"'), {
    what: 'both players to be ready',
    timeoutMs: 20_000,
  });
  await session.execute('window.tabsSeen = 0; document.addEventListener("keydown", (event) => { if (event.key === "Tab") window.tabsSeen += 1; }, true);');
  xdotool('windowfocus', '--sync', xdotool('search', '--onlyvisible', '--name', '^Quillorn$').split('\n')[0]);

  // The engine draws a different set of controls before the first play and while playing.
  const STATES = [
    ['not played yet', async () => {}],
    [
      'the video playing',
      async () => {
        const started = await session.executeAsync(
          'const done = arguments[0]; const video = document.querySelector("main video"); video.muted = true; video.loop = true; video.play().then(() => done("ok"), (error) => done(String(error)));',
        );
        assert.equal(started, 'ok');
        await waitFor(() => session.execute('return document.querySelector("main video").currentTime > 0.3'), { what: 'the video to play' });
      },
    ],
  ];
  for (const [state, bringAbout] of STATES) {
    await bringAbout();
    const walks = await walkThroughPlayers(session, state);
    assert.deepEqual(walks.map((walk) => walk.player), ['video', 'audio'], `${state}: Tab reaches both players`);
    for (const walk of walks) {
      assert.ok(walk.ownStops <= 1, `${state}: the ${walk.player} player itself takes ${walk.ownStops} stops`);
      assert.ok(walk.reached.length > 0, `${state}: no control of the ${walk.player} player is reached`);
      // As many stops as controls drawn: none skipped, none visited twice.
      assert.deepEqual(walk.reached, walk.laidOut, `${state}: the ${walk.player} player's stops against its drawn controls`);
    }
    await app.screenshot(`media-tab-stops-${state.replaceAll(' ', '-')}`);
  }
  assert.equal(await session.execute('return document.querySelector("main video").paused'), false, 'the video played throughout the second walk');
  assert.equal(await app.close(), 0);
  app = undefined;
});
