// Starts WebKitWebDriver on a free loopback port and waits until it answers.

import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Resolves with the driver process and its address; rejects, with the driver stopped,
// when it ends early or does not answer within `timeoutMs`.
export async function startWebDriver({ timeoutMs = 10_000 } = {}) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'ignore', 'inherit'] });
  const url = `http://127.0.0.1:${port}`;
  let ended = null;
  driver.once('error', (error) => (ended = error.message));
  driver.once('exit', (code, signal) => (ended = `it ended with ${signal ?? `status ${code}`}`));
  const deadline = Date.now() + timeoutMs;
  while (ended === null && Date.now() < deadline) {
    try {
      if ((await fetch(`${url}/status`)).ok) return { driver, url };
    } catch {}
    await sleep(100);
  }
  driver.kill();
  throw new Error(`WebKitWebDriver did not start on ${url}: ${ended ?? `no answer within ${timeoutMs} ms`}`);
}
