import { test as base, type Page } from '@playwright/test';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  ContentServerClient,
  ensureDemoMedia,
  loadDemoAccount,
  sharedMediaDir,
  startContentServer,
  type DemoAccount,
  type RunningContentServer,
} from '../../../tools/content-server';
import { CONTENT_SERVER_PORT } from './ports';
import { storeToken } from './session';

export interface ContentServerFixture {
  server: RunningContentServer;
  // Steers the server from the test: route behaviours, course list, request log, sessions.
  client: ContentServerClient;
  demo: DemoAccount;
  // Signs the demo account in at the server and stores the token in the page, as the
  // sign-in view would.
  signInPage(page: Page): Promise<string>;
}

// A content server for one test, on the port the portal under test was built against,
// so every test starts with fresh sessions, behaviours and request counts. The worker's
// data folder keeps the certificate from one test to the next.
export const test = base.extend<{ contentServer: ContentServerFixture; bigCourseLessons: number | undefined }, { contentServerDataDir: string; demoMediaDir: string }>({
  // `test.use({ bigCourseLessons: N })` adds the generated big course of N lessons.
  bigCourseLessons: [undefined, { option: true }],

  // The demo media are made once per machine (half a minute on a busy one) before any test
  // of the worker runs, so no test runs beside the making or pays for it in its own time.
  demoMediaDir: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      await use((await ensureDemoMedia(sharedMediaDir())).dir);
    },
    { scope: 'worker', timeout: 300_000 },
  ],

  contentServerDataDir: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const dir = await mkdtemp(path.join(tmpdir(), 'quillorn-content-server-'));
      await use(dir);
      await rm(dir, { recursive: true, force: true });
    },
    { scope: 'worker' },
  ],

  contentServer: async ({ contentServerDataDir, demoMediaDir, bigCourseLessons }, use) => {
    const server = await startContentServer({
      port: CONTENT_SERVER_PORT,
      dataDir: contentServerDataDir,
      mediaDir: demoMediaDir,
      ...(bigCourseLessons === undefined ? {} : { bigCourseLessons }),
    });
    const client = new ContentServerClient(server.origin, server.certPem);
    const demo = loadDemoAccount();
    try {
      await use({
        server,
        client,
        demo,
        async signInPage(page) {
          const token = await client.signIn(demo.email, demo.password);
          await storeToken(page, token);
          return token;
        },
      });
    } finally {
      await server.stop();
    }
  },
});

export { expect } from '@playwright/test';
