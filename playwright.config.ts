import { defineConfig } from '@playwright/test';
import { CONTENT_SERVER_PORT, PORTAL_PORT } from './tests/browser/support/ports';
import { chromiumArgs, chromiumExecutable } from './tests/chromium-launch.mjs';

// Browser tests run in Debian's Chromium against the development server, which serves
// the same embedded catalogue as the desktop app, built against the tests' own content
// server (started per test, see tests/browser/support/content-server.ts). Only loopback
// is ever contacted.

export default defineConfig({
  testDir: 'tests/browser',
  outputDir: 'tests/artifacts/playwright',
  fullyParallel: false,
  workers: 1,
  retries: 0,
  reporter: [['list']],
  timeout: 30_000,
  use: {
    baseURL: `http://quillorn.localhost:${PORTAL_PORT}`,
    // The test content server's certificate is self-signed and made afresh per run.
    ignoreHTTPSErrors: true,
    launchOptions: {
      executablePath: chromiumExecutable,
      args: chromiumArgs,
    },
  },
  webServer: [
    {
      // Builds (or brings up to date) the portal for the test content server first.
      command: `scripts/build-browser-test-portal.sh && exec build/browser-tests/shell/quillorn-serve --port ${PORTAL_PORT}`,
      env: { QUILLORN_TEST_CONTENT_PORT: String(CONTENT_SERVER_PORT) },
      url: `http://127.0.0.1:${PORTAL_PORT}/`,
      timeout: 600_000,
      reuseExistingServer: false,
      stdout: 'ignore',
      stderr: 'pipe',
    },
  ],
});
