// A WebKitWebDriver whose apps run without a network: it lives in a network namespace that
// has only its own loopback, so the app can reach no server at all and the page reports
// itself offline (a merely stopped server would leave it online). The test reaches the
// driver through a Unix socket relayed to a port on this side.

import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from './harness.mjs';

export async function startOfflineDriver() {
  const socketPath = join(mkdtempSync(join(tmpdir(), 'quillorn-offline-driver-')), 'driver.sock');
  const bridge = spawn('unshare', ['-n', process.execPath, join(import.meta.dirname, 'netns-driver-bridge.mjs'), socketPath], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let output = '';
  bridge.stdout.on('data', (chunk) => (output += chunk));
  await waitFor(() => output.includes('ready') || bridge.exitCode !== null, { what: 'the driver without network', timeoutMs: 20_000 });
  if (bridge.exitCode !== null) throw new Error('the driver without network did not start (unshare -n needs root or user namespaces)');

  const relay = createServer((local) => {
    const remote = connect(socketPath);
    local.pipe(remote).pipe(local);
    const close = () => {
      local.destroy();
      remote.destroy();
    };
    local.on('error', close);
    remote.on('error', close);
  });
  await new Promise((resolve) => relay.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${relay.address().port}`,
    async stop() {
      relay.close();
      if (bridge.exitCode !== null) return;
      const ended = new Promise((resolve) => bridge.once('exit', resolve));
      bridge.kill('SIGTERM');
      await ended;
    },
  };
}
