import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { RunningApp, waitFor } from './harness.mjs';
import { makePdf } from './support/make-pdf.mjs';

const box = { left: 100, top: 80, width: 800, height: 600 };

let app;
before(async () => {
  app = await RunningApp.launch();
  // The document viewer's way of showing a PDF: an object with a blob: address and the
  // open parameters that ask for no toolbar and no panes.
  await app.session.execute(
    `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
     const url = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
     const object = document.createElement('object');
     object.id = 'pdf-under-test';
     object.type = 'application/pdf';
     object.data = url + '#toolbar=0&navpanes=0&scrollbar=1';
     object.style.cssText = 'position:fixed;z-index:99999;border:0;left:${box.left}px;top:${box.top}px;width:${box.width}px;height:${box.height}px';
     document.body.append(object);`,
    [makePdf(3).toString('base64')],
  );
});
after(async () => {
  await app?.end();
});

async function keys(...chords) {
  const control = '\uE009';
  const shift = '\uE008';
  const meta = '\uE03D';
  const names = { Control: control, Shift: shift, Meta: meta };
  const actions = [];
  for (const chord of chords) {
    const parts = chord.split('+').map((part) => names[part] ?? part);
    for (const part of parts) actions.push({ type: 'keyDown', value: part });
    for (const part of [...parts].reverse()) actions.push({ type: 'keyUp', value: part });
  }
  await app.session.send('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
}

async function clickInsidePdf(button) {
  await app.session.send('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', origin: 'viewport', x: box.left + box.width / 2, y: box.top + box.height / 2 },
      { type: 'pointerDown', button }, { type: 'pointerUp', button },
    ] }],
  });
}

// The object's frame is the page's only one; the viewer is the only frame inside it.
async function inPdfFrame(script) {
  await app.session.send('POST', '/frame', { id: 0 });
  try {
    await app.session.send('POST', '/frame', { id: 0 });
    return await app.session.execute(script);
  } finally {
    await app.session.send('POST', '/frame', { id: null });
  }
}

test('the built-in PDF viewer shows the pages only: no toolbar, no panes', async () => {
  // The viewer has drawn once its first page holds a canvas.
  const shown = await waitFor(
    () =>
      inPdfFrame(`
        const style = (id) => { const node = document.getElementById(id); return node ? getComputedStyle(node) : null; };
        const page = document.querySelector('.page');
        if (!page?.querySelector('canvas')) return false;
        return {
          toolbar: style('toolbarContainer')?.display,
          sidebar: style('sidebarContainer')?.display,
          secondaryToolbar: style('secondaryToolbar')?.display,
          pagesTop: style('viewerContainer')?.top,
          firstPageNearTop: page.getBoundingClientRect().top < 24,
          pages: document.querySelectorAll('.page').length,
        };`).catch(() => false),
    { what: 'the PDF to be drawn', timeoutMs: 60_000 },
  );
  assert.deepEqual(shown, { toolbar: 'none', sidebar: 'none', secondaryToolbar: 'none', pagesTop: '0px', firstPageNearTop: true, pages: 3 });
  // For people to look at; drawing a page with a PDF in it can take the driver a while.
  await app.screenshot('pdf-viewer').catch(() => {});
});

test('inside the PDF frame the save, print and open keys and the context menu do nothing', async () => {
  await inPdfFrame(`
    window.__seen = [];
    for (const type of ['keydown', 'contextmenu', 'mousedown']) {
      document.addEventListener(type, (event) => __seen.push(type + ':' + (event.key ?? event.button)));
    }`);

  await clickInsidePdf(0);
  await keys('Control+s', 'Control+p', 'Control+Shift+s', 'Meta+p', 'Control+o', 'x');
  await clickInsidePdf(2);
  // The plain key and both clicks arrive, so the refused keys would have been seen too.
  const seen = await waitFor(
    async () => {
      const events = await inPdfFrame('return window.__seen');
      return events.includes('keydown:x') && events.includes('mousedown:2') && events;
    },
    { what: 'the frame to see the plain key and the right click' },
  );
  const refused = seen.filter((event) => /^keydown:[spoSPO]$/.test(event) || event.startsWith('contextmenu'));
  assert.deepEqual(refused, [], `the frame saw ${seen.join(', ')}`);
});

test('outside the PDF frame the portal still receives Ctrl+S and Ctrl+P', async () => {
  await app.session.execute(`
    window.__topKeys = [];
    addEventListener('keydown', (event) => event.ctrlKey && event.key !== 'Control' && __topKeys.push(event.key), true);
    document.activeElement?.blur();
    document.body.focus();`);
  await app.session.send('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', origin: 'viewport', x: 20, y: 20 }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
    ] }],
  });
  await keys('Control+s', 'Control+p');
  assert.deepEqual(await waitFor(async () => {
    const seen = await app.session.execute('return window.__topKeys');
    return seen.length === 2 && seen;
  }, { what: 'the keys in the portal' }), ['s', 'p']);
});
