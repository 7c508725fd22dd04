import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { parseCliOptions } from '../cli-options';
import { ContentServerClient } from '../control-client';
import { sharedMediaDir } from '../media/shared-media-dir';

describe('command-line options', () => {
  it.each([
    [[], { command: 'serve', port: 8443, controls: true, quiet: false }],
    [['--port', '0'], { port: 0 }],
    [['--port=9443', '--data-dir', '/tmp/x', '--quiet'], { port: 9443, dataDir: '/tmp/x', quiet: true }],
    [['--no-controls', '--demo-account=/a.json'], { controls: false, demoAccountFile: '/a.json' }],
    [['--stop-with-input'], { stopWithInput: true }],
    [['--print-cert-path', '--data-dir=/d'], { command: 'print-cert-path', dataDir: '/d' }],
    [['--media-dir', '/m', '--second-demo-account=/b.json'], { mediaDir: '/m', secondDemoAccountFile: '/b.json' }],
    [['--make-media', '--data-dir', '/d'], { command: 'make-media', dataDir: '/d' }],
    [['--hash-password'], { command: 'hash-password' }],
    [['--big-course'], { bigCourseLessons: 5000 }],
    [['--big-course=300'], { bigCourseLessons: 300 }],
    [['-h'], { command: 'help' }],
  ])('reads %j', (args, expected) => {
    expect(parseCliOptions(args)).toMatchObject(expected);
  });

  it.each([
    [['--port'], /--port needs a value/],
    [['--port', '65536'], /from 0 to 65535/],
    [['--port', '-1'], /from 0 to 65535/],
    [['--port', '80a'], /from 0 to 65535/],
    [['--data-dir='], /needs a value/],
    [['--quiet=yes'], /takes no value/],
    [['--stop-with-input=1'], /takes no value/],
    [['--big-course=0'], /number of lessons from 1/],
    [['--big-course=many'], /number of lessons from 1/],
    [['--verbose'], /unknown option "--verbose"/],
    [['8443'], /unknown option "8443"/],
  ])('refuses %j', (args, message) => {
    expect(() => parseCliOptions(args)).toThrow(message);
  });
});

// Starts the server through its script and resolves with its "name  value" lines once ready.
function startServer(dataDir: string, extraArgs: string[] = []) {
  const script = fileURLToPath(new URL('../start.sh', import.meta.url));
  const child = spawn('bash', [script, '--port', '0', '--data-dir', dataDir, '--media-dir', sharedMediaDir(), ...extraArgs], { stdio: ['pipe', 'pipe', 'pipe'] });
  let output = '';
  child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const ready = new Promise<Record<string, string>>((resolve, reject) => {
    child.stdout.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      if (!output.includes('Press Ctrl+C to stop.')) return;
      resolve(Object.fromEntries(output.split('\n').map((line) => line.trim().split(/\s+/)).filter((words) => words.length >= 2).map(([key, value]) => [key!, value!])));
    });
    child.once('exit', (code) => reject(new Error(`exited with ${code}: ${output}`)));
  });
  const exited = new Promise<number | null>((resolve) => child.once('exit', (code) => resolve(code)));
  return { child, ready, exited, output: () => output };
}

describe('start.sh', () => {
  it('prints port, certificate and a working demo account, serves, and stops cleanly on SIGTERM', async () => {
    const dataDir = mkdtempSync(join(tmpdir(), 'content-cli-'));
    // Following its input too, as the tests' servers do: a signal must still end it.
    const server = startServer(dataDir, ['--stop-with-input']);
    try {
      const ready = await server.ready;
      expect(Number(ready.port)).toBeGreaterThan(0);
      expect(ready['base-url']).toBe(`https://localhost:${ready.port}/documents/api`);
      expect(ready.certificate).toBe(join(dataDir, 'cert.pem'));
      expect(server.output()).not.toContain('warning');
      expect(ready.media).toBe(sharedMediaDir());

      const { readFileSync } = await import('node:fs');
      const client = new ContentServerClient(`https://localhost:${ready.port}`, readFileSync(ready.certificate!, 'utf8'));
      for (const [email, password] of [[ready['demo-email'], ready['demo-password']], [ready['second-email'], ready['second-password']]]) {
        const token = await client.signIn(email!, password!);
        expect((await client.request('GET', '/documents/api/courses', { headers: { Authorization: `Bearer ${token}` } })).status).toBe(200);
      }

      server.child.kill('SIGTERM');
      expect(await server.exited).toBe(0);
    } finally {
      if (server.child.exitCode === null) server.child.kill('SIGKILL');
      rmSync(dataDir, { recursive: true, force: true });
    }
    // The first start on a machine makes the shared media, which may take half a minute.
  }, 180_000);

  it('with --stop-with-input stops when its input ends, as when the process that started it dies', async () => {
    const dataDir = mkdtempSync(join(tmpdir(), 'content-cli-'));
    const server = startServer(dataDir, ['--stop-with-input']);
    try {
      await server.ready;
      server.child.stdin.end();
      expect(await server.exited).toBe(0);
    } finally {
      if (server.child.exitCode === null) server.child.kill('SIGKILL');
      rmSync(dataDir, { recursive: true, force: true });
    }
  }, 180_000);
});
