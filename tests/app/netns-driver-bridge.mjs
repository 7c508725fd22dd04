// Runs inside a fresh network namespace (see offline-driver.mjs): brings up its loopback,
// starts WebKitWebDriver there and relays a Unix socket, which the file system shares with
// the world outside, to the driver's port. Prints "ready" once the driver answers.
// usage: unshare -n node netns-driver-bridge.mjs SOCKET_PATH

import { spawnSync } from 'node:child_process';
import { connect, createServer } from 'node:net';
import { startWebDriver } from './webdriver-process.mjs';

const socketPath = process.argv[2];
const up = spawnSync('ip', ['link', 'set', 'lo', 'up'], { stdio: 'inherit' });
if (up.status !== 0) {
  console.error('netns-driver-bridge: could not bring up the loopback of the new network namespace');
  process.exit(1);
}

let started;
try {
  started = await startWebDriver();
} catch (error) {
  console.error(`netns-driver-bridge: ${error.message}`);
  process.exit(1);
}
const { driver, url } = started;
const port = Number(new URL(url).port);
const stop = () => {
  driver.kill();
  process.exit(0);
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
driver.on('exit', () => {
  console.error('netns-driver-bridge: WebKitWebDriver ended');
  process.exit(1);
});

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
