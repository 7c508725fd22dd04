import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { makeHome, readAccessibilityTree, RunningApp, startAccessibilityBus, startSessionBus, useSessionBus, waitFor, xdotool } from './harness.mjs';

// The web view's own menu is read through the accessibility tree, as a screen reader
// would see it, on a session bus of this test's own.
let bus;
let accessibility;
let app;
before(async () => {
  bus = await startSessionBus();
  accessibility = await startAccessibilityBus(bus);
  const home = makeHome();
  useSessionBus(home, bus);
  app = await RunningApp.launch(home);
});
after(async () => {
  await app?.end();
  await accessibility?.stop();
  await bus?.stop();
});

const showingMenus = () => readAccessibilityTree(bus, 'showing-menus.py');


// A right click at a point of the page (CSS pixels of the window's inner area, which
// fills the window: there is no window manager to draw a frame).
async function rightClick(point) {
  const seenBefore = await app.session.execute('return window.__contextMenus');
  const window = xdotool('search', '--onlyvisible', '--name', '^Quillorn$').split('\n')[0];
  xdotool('mousemove', '--window', window, String(Math.round(point.x)), String(Math.round(point.y)), 'click', '3');
  // The page saw the click; the web view's answer to it (the menu) went to the window
  // before this script's answer, on the same connection.
  await waitFor(() => app.session.execute('return window.__contextMenus > arguments[0]', [seenBefore]), { what: 'the page to see the right click' });
}

async function closeMenus() {
  xdotool('key', 'Escape');
  await waitFor(async () => (await showingMenus()).length === 0, { what: 'the menu to close' });
}

test('the web view shows only editing items, and no menu where there is nothing to edit', async () => {
  await app.session.execute(`
    window.__contextMenus = 0;
    addEventListener('contextmenu', () => ++window.__contextMenus, true);
  `);

  // A plain area of the sign-in page: the browser's own menu (back, reload, inspect
  // element) is not shown at all.
  const plain = await app.session.execute(`
    getSelection().removeAllRanges();
    const point = { x: 8, y: innerHeight - 8 };
    const under = document.elementFromPoint(point.x, point.y);
    return { ...point, editable: under.isContentEditable || under.matches('input, textarea') };
  `);
  assert.equal(plain.editable, false, 'the point lies on no field');
  await rightClick(plain);
  assert.deepEqual(await showingMenus(), []);

  // A text field with selected text: its editing items.
  const field = await app.session.execute(`
    const field = document.querySelector('#email');
    field.value = 'student@example.com';
    field.focus();
    field.select();
    const box = field.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  `);
  await rightClick(field);
  const menus = await waitFor(async () => {
    const shown = await showingMenus();
    return shown.length > 0 && shown;
  }, { what: 'the menu of the text field' });
  assert.deepEqual(menus, [['Cut', 'Copy', 'Paste', '-', 'Select All']]);
  await closeMenus();
});
