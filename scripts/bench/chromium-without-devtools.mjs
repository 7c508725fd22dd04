// Bench pages in Debian's Chromium with no DevTools client attached. Playwright's instrumentation
// keeps a copy of every reply body for its network events, on the page's own thread: a 15 MB
// bundle then held the page for 300 ms and more that a student's page never spends, and the
// long-task figures measured the instrument. Here the browser is started on the page's address
// alone, and the page fetches what to run from a loopback server, which also serves it and
// whatever the caller answers, and posts each result back.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromiumArgs, chromiumExecutable } from '../../tests/chromium-launch.mjs';

// Loads the bench script, then asks for one call after another until told to reload or stop.
const BOOTSTRAP = `<!doctype html><meta charset="utf-8"><script type="module">
  await import('/__bench.js');
  for (;;) {
    const next = await (await fetch('/__next', { cache: 'no-store' })).json();
    if (next.reload) { location.reload(); break; }
    let outcome;
    try { outcome = { value: await window[next.call](...next.args) }; } catch (error) { outcome = { error: String(error?.stack ?? error) }; }
    await fetch('/__result', { method: 'POST', body: JSON.stringify(outcome) });
  }
</script>`;

function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    request.on('error', reject);
  });
}

// `answer(request, url)` answers any other request (a string body and its type), or gives
// undefined for a 404.
export async function startBenchPages({ script, answer = () => undefined, profilePrefix }) {
  const profileDir = await mkdtemp(path.join(os.tmpdir(), profilePrefix));
  // Per page host: the calls waiting to be fetched, and the caller waiting for their result.
  const pages = new Map();
  const server = http.createServer(async (request, response) => {
    const url = new URL(request.url, `http://${request.headers.host}`);
    const page = pages.get(url.host);
    const send = (status, body, type = 'text/plain') => {
      response.writeHead(status, { 'content-type': type, 'cache-control': 'no-store' });
      response.end(body);
    };
    if (url.pathname === '/__bench.html') return send(200, BOOTSTRAP, 'text/html');
    if (url.pathname === '/__bench.js') return send(200, script, 'text/javascript');
    if (url.pathname === '/__next' && page) return page.nextCommand().then((command) => send(200, JSON.stringify(command), 'application/json'));
    if (url.pathname === '/__result' && page) {
      page.settle(JSON.parse(await readBody(request)));
      return send(204, '');
    }
    const answered = await answer(request, url);
    if (answered === undefined) return send(404, 'not found');
    return send(200, answered.body, answered.type);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();

  // One browser showing one page at `http://<host>:<port>/`, driven by calls.
  async function open(host) {
    const origin = `http://${host}:${port}`;
    const commands = [];
    const askers = [];
    let pending = null;
    const page = {
      nextCommand: () => (commands.length > 0 ? Promise.resolve(commands.shift()) : new Promise((resolve) => askers.push(resolve))),
      settle: (outcome) => {
        const waiting = pending;
        pending = null;
        if (outcome.error !== undefined) waiting?.reject(new Error(`in the page: ${outcome.error}`));
        else waiting?.resolve(outcome.value);
      },
    };
    const command = (next) => {
      const asker = askers.shift();
      if (asker) asker(next);
      else commands.push(next);
    };
    pages.set(`${host}:${port}`, page);
    const browser = spawn(chromiumExecutable, [...chromiumArgs, '--headless=new', '--no-sandbox', `--user-data-dir=${profileDir}`, `${origin}/__bench.html`], { stdio: 'ignore' });
    const exited = new Promise((resolve) => browser.once('exit', resolve));
    return {
      origin,
      // Runs window[name](...args) in the page and gives its result.
      call(name, args = []) {
        return new Promise((resolve, reject) => {
          pending = { resolve, reject };
          command({ call: name, args });
        });
      },
      // A fresh document on the same origin, as a newly opened page would be.
      reload() {
        command({ reload: true });
      },
      async close() {
        pages.delete(`${host}:${port}`);
        browser.kill('SIGTERM');
        await exited;
      },
    };
  }

  return {
    open,
    async close() {
      server.close();
      await rm(profileDir, { recursive: true, force: true });
    },
  };
}
