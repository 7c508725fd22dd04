// Runs inside a fresh network namespace (see offline-driver.mjs): brings up its loopback,
// starts WebKitWebDriver there and relays a Unix socket, which the file system shares with
// the world outside, to the driver's port. Prints "ready" once the driver answers.
// usage: unshare -n node netns-driver-bridge.mjs SOCKET_PATH

import { spawn, spawnSync } from 'node:child_process';
import { connect, createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

const socketPath = process.argv[2];
const up = spawnSync('ip', ['link', 'set', 'lo', 'up'], { stdio: 'inherit' });
if (up.status !== 0) process.exit(1);

const port = await new Promise((resolve, reject) => {
  const probe = createServer();
  probe.once('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const { port: free } = probe.address();
    probe.close(() => resolve(free));
  });
});
const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'ignore', 'inherit'] });
const stop = () => {
  driver.kill();
  process.exit(0);
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
driver.on('exit', () => process.exit(1));

for (let tries = 0; ; tries++) {
  try {
    if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break;
  } catch {}
  if (tries > 100) stop();
  await sleep(100);
}

createServer((outside) => {
  const inside = connect(port, '127.0.0.1');
  outside.pipe(inside).pipe(outside);
  const close = () => {
    outside.destroy();
    inside.destroy();
  };
  outside.on('error', close);
  inside.on('error', close);
}).listen(socketPath, () => console.log('ready'));
