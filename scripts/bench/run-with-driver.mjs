// Runs one benchmark module with a WebKitWebDriver of its own on a free port.
// usage: node scripts/bench/run-with-driver.mjs MODULE [ARG...]
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const port = await freePort();
const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'ignore', 'inherit'] });
const url = `http://127.0.0.1:${port}`;
let ready = false;
for (let tries = 0; tries < 100 && !ready; ++tries) {
  try {
    ready = (await fetch(`${url}/status`)).ok;
  } catch {
    await sleep(100);
  }
}
if (!ready) {
  driver.kill();
  throw new Error('WebKitWebDriver did not start');
}
process.env.QUILLORN_WEBDRIVER_URL = url;
const [module, ...rest] = process.argv.slice(2);
process.argv = [process.argv[0], module, ...rest];
try {
  await import(resolve(module));
} finally {
  driver.kill();
}
