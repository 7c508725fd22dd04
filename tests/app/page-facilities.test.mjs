import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import { appOrigin, makeHome, RunningApp } from './harness.mjs';

// One home folder for both launches: what the first stores, the second must find.
const home = makeHome();
const launched = [];
const launch = async () => {
  const app = await RunningApp.launch(home);
  launched.push(app);
  return app;
};
after(async () => {
  for (const app of launched) await app.end();
});

const storeEverything = `
  const done = arguments[arguments.length - 1];
  (async () => {
    localStorage.setItem('kept-value', 'kept-across-restarts');
    const readBack = localStorage.getItem('kept-value');

    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('LearningAppDB', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('mediaEntries', { keyPath: 'url' });
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    await new Promise((resolve, reject) => {
      const tx = db.transaction('mediaEntries', 'readwrite');
      tx.objectStore('mediaEntries').put({
        url: 'https://cms.example.com/uploads/a.txt',
        blob: new Blob(['stored blob bytes'], { type: 'text/plain' }),
        cachedAt: 1700000000000,
      });
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    db.close();

    const cache = await caches.open('learning-media-v1');
    await cache.put('https://cms.example.com/uploads/b.mp3', new Response('cached response bytes', { headers: { 'content-type': 'audio/mpeg' } }));

    let relativeKey;
    try { await cache.put('/relative', new Response('x')); relativeKey = 'accepted'; } catch (error) { relativeKey = error.name; }

    const estimate = await navigator.storage.estimate();
    return { readBack, quota: estimate.quota, relativeKey };
  })().then(done, (error) => done({ error: String(error) }));
`;

const readEverything = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const kept = localStorage.getItem('kept-value');
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('LearningAppDB', 1);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const entry = await new Promise((resolve, reject) => {
      const request = db.transaction('mediaEntries').objectStore('mediaEntries').get('https://cms.example.com/uploads/a.txt');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    db.close();
    const blobText = entry && entry.blob instanceof Blob ? await entry.blob.text() : null;

    const cache = await caches.open('learning-media-v1');
    const response = await cache.match('https://cms.example.com/uploads/b.mp3');
    const cached = response ? { body: await response.text(), type: response.headers.get('content-type') } : null;
    return { kept, blobText, blobType: entry?.blob?.type ?? null, cachedAt: entry?.cachedAt ?? null, cached };
  })().then(done, (error) => done({ error: String(error) }));
`;

test('IndexedDB with a Blob, localStorage and the Cache API keep their data across a restart', async () => {
  const first = await launch();
  const stored = await first.session.executeAsync(storeEverything);
  assert.equal(stored.error, undefined, stored.error);
  assert.equal(stored.readBack, 'kept-across-restarts');
  // Above the engine's default of 1 GiB per origin, which a course with a few videos outgrows.
  assert.ok(stored.quota > 1024 ** 3, `navigator.storage.estimate() reports a quota above 1 GiB, got ${stored.quota}`);
  assert.equal(stored.relativeKey, 'TypeError', 'Cache API keys must be http(s) URLs');
  assert.equal(await first.close(), 0, first.log());

  const second = await launch();
  assert.deepEqual(await second.session.executeAsync(readEverything), {
    kept: 'kept-across-restarts',
    blobText: 'stored blob bytes',
    blobType: 'text/plain',
    cachedAt: 1700000000000,
    cached: { body: 'cached response bytes', type: 'audio/mpeg' },
  });
  assert.equal(await second.close(), 0, second.log());
});

test('object URLs work until revoked, and history push and replace keep the portal', async () => {
  const app = await launch();
  const objectUrls = await app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    (async () => {
      // A 1×1 PNG; images may load from blob: addresses under the policy.
      const png = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII='), (c) => c.charCodeAt(0));
      const url = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
      const load = (src) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve('loaded ' + image.naturalWidth + 'x' + image.naturalHeight);
        image.onerror = () => resolve('failed');
        image.src = src;
      });
      const before = await load(url);
      URL.revokeObjectURL(url);
      const after = await load(url + '');
      return { prefix: url.slice(0, 30), before, after };
    })().then(done, (error) => done({ error: String(error) }));
  `);
  assert.deepEqual(objectUrls, { prefix: `blob:${appOrigin}/`, before: 'loaded 1x1', after: 'failed' });

  const startPath = await app.session.execute('return location.pathname');
  const history = await app.session.execute(`
    const start = history.length;
    history.pushState({ step: 1 }, '', '/courses/abc');
    const afterPush = [location.pathname, history.length - start];
    history.replaceState({ step: 2 }, '', '/login');
    const afterReplace = [location.pathname, history.length - start, history.state.step];
    return { afterPush, afterReplace };
  `);
  assert.deepEqual(history, { afterPush: ['/courses/abc', 1], afterReplace: ['/login', 1, 2] });

  await app.session.send('POST', '/back', {});
  assert.equal(await app.session.execute('return location.pathname'), startPath);
  await app.session.send('POST', '/forward', {});
  assert.equal(await app.session.execute('return location.pathname'), '/login');
  // A reload at the replaced path is answered with the host document.
  await app.session.refresh();
  await app.waitForPortal();
  assert.equal(await app.session.execute('return location.pathname + " " + document.title'), '/login Redazed Ezoreviv Odi');
  assert.equal(await app.close(), 0, app.log());
});

// A whole-page load (the portal makes one of "/login") must end the old page's store work. A
// page kept whole for going back would keep its unfinished transaction too, and every later
// write to the same database would wait on it for good.
test('a whole-page load ends the old page\'s store transactions: the next page can write at once', async () => {
  const app = await launch();
  const started = await app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const request = indexedDB.open('WholePageLoadProbe', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('rows');
    request.onerror = () => done('open failed: ' + request.error);
    request.onsuccess = () => {
      // A write transaction that never runs out of requests while the page lives.
      const store = request.result.transaction('rows', 'readwrite').objectStore('rows');
      const again = () => { store.get(1).onsuccess = again; };
      again();
      done('busy');
    };
  `);
  assert.equal(started, 'busy');
  // To another address than the page's own: only then is the old page kept for going back.
  await app.session.navigate(`${appOrigin}/progress`);
  await app.waitForPortal();
  const written = await app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    // Bounded, so a write that never ends fails here with its own message.
    const limit = setTimeout(() => done('the write did not end within 10 s'), 10000);
    const request = indexedDB.open('WholePageLoadProbe', 1);
    request.onerror = () => done('open failed: ' + request.error);
    request.onsuccess = () => {
      const transaction = request.result.transaction('rows', 'readwrite');
      transaction.objectStore('rows').put('written', 1);
      transaction.oncomplete = () => { clearTimeout(limit); done('written'); };
      transaction.onabort = () => done('aborted: ' + transaction.error);
    };
  `);
  assert.equal(written, 'written');
  assert.equal(await app.close(), 0, app.log());
});
