// The real-app tests' content server: the bundled demo server in a child process, on the
// port and with the certificate that scripts/build-app-with-test-server.sh built the app for.

import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { request } from 'node:https';
import { join } from 'node:path';
import { root, waitFor } from './harness.mjs';

export const buildDir = join(root, 'build/app-with-test-server');
export const appWithTestServer = join(buildDir, 'shell/quillorn-webdriver');
export const port = Number(process.env.QUILLORN_APP_TEST_CONTENT_PORT ?? 8445);
const dataDir = join(buildDir, 'content-server');
export const demoAccount = JSON.parse(readFileSync(join(root, 'tools/content-server/demo-account.json'), 'utf8'));

export class TestContentServer {
  constructor(child, output, certPem) {
    this.child = child;
    this.output = output;
    this.certPem = certPem;
  }

  // `args` go to the server's command line after the test ones (--large-files, say).
  static async start(args = []) {
    if (!existsSync(appWithTestServer)) {
      throw new Error(`${appWithTestServer} is missing: build it with scripts/build-app-with-test-server.sh`);
    }
    const child = spawn(join(root, 'tools/content-server/start.sh'), ['--port', String(port), '--data-dir', dataDir, '--quiet', '--stop-with-input', ...args], {
      // Its input is this process: if a run's time limit ends this test file, the server goes too.
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    const output = { text: '' };
    child.stdout.on('data', (chunk) => (output.text += chunk));
    child.stderr.on('data', (chunk) => (output.text += chunk));
    try {
      // A data folder without demo media makes them before the server reports ready (half a
      // minute on a busy machine); scripts/build-app-with-test-server.sh makes them beforehand.
      await waitFor(() => output.text.includes('Press Ctrl+C to stop.') || child.exitCode !== null, { what: 'the content server to start', timeoutMs: 180_000 });
    } catch (error) {
      child.kill();
      throw error;
    }
    if (child.exitCode !== null) throw new Error(`the content server did not start:\n${output.text}`);
    return new TestContentServer(child, output, readFileSync(join(dataDir, 'cert.pem'), 'utf8'));
  }

  // A test control, over HTTPS trusting only the server's own certificate.
  control(method, path, body) {
    const headers = body === undefined ? {} : { 'Content-Type': 'application/json' };
    return new Promise((resolve, reject) => {
      const outgoing = request({ host: '127.0.0.1', port, servername: 'localhost', path, method, headers, ca: this.certPem, agent: false }, (incoming) => {
        let text = '';
        incoming.on('data', (chunk) => (text += chunk));
        incoming.on('end', () => (incoming.statusCode === 200 ? resolve(JSON.parse(text)) : reject(new Error(`${method} ${path}: ${incoming.statusCode} ${text}`))));
      });
      outgoing.on('error', reject);
      outgoing.end(body === undefined ? undefined : JSON.stringify(body));
    });
  }

  async stop() {
    if (this.child.exitCode !== null) return;
    const ended = new Promise((resolve) => this.child.once('exit', resolve));
    this.child.kill('SIGTERM');
    await ended;
  }
}
