import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { RunningApp } from './harness.mjs';

let app;
before(async () => {
  app = await RunningApp.launch();
});
after(async () => {
  await app?.end();
});

test('the page reaches the host only through the bridge, which refuses unknown commands', async () => {
  const outcome = await app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    window.__QUILLORN_HOST__.invoke('app_version').then(
      (value) => done({ resolved: value }),
      (error) => done({
        rejected: error.message,
        // The channel and its key live in a world of their own, out of the page's reach.
        handlerVisible: typeof window.webkit?.messageHandlers?.quillornHost,
        bridgeFrozen: Object.isFrozen(window.__QUILLORN_HOST__),
      }),
    );
  `);
  assert.deepEqual(outcome, { rejected: 'command app_version not found', handlerVisible: 'undefined', bridgeFrozen: true });
});
