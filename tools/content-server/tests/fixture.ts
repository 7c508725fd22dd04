import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { ContentServerClient } from '../control-client';
import { loadDemoAccount } from '../demo-account';
import { sharedMediaDir } from '../media/shared-media-dir';
import { startContentServer, type ContentServerOptions, type RunningContentServer } from '../server';

export const demo = loadDemoAccount();

export interface TestServer {
  server: RunningContentServer;
  /** Talks to 127.0.0.1, trusting only the server's own certificate. */
  client: ContentServerClient;
  /** A fresh session token for the demo account. */
  signIn(): Promise<string>;
}

/** One server per test file on a free port with its own data folder, reset before each test. */
export function useTestServer(options: ContentServerOptions = {}): TestServer {
  const holder = {} as TestServer;
  let dataDir = '';
  beforeAll(async () => {
    dataDir = mkdtempSync(join(tmpdir(), 'content-server-test-'));
    holder.server = await startContentServer({ port: 0, dataDir, mediaDir: sharedMediaDir(), ...options });
    holder.client = new ContentServerClient(`https://127.0.0.1:${holder.server.port}`, holder.server.certPem);
    holder.signIn = () => holder.client.signIn(demo.email, demo.password);
    // The first start on a machine makes the shared media; tests wait for that here rather
    // than run beside it on a busy CPU.
    await holder.server.media;
  }, 300_000);
  beforeEach(() => holder.server.state.reset());
  afterAll(async () => {
    await holder.server?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  });
  return holder;
}
