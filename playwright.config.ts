import { defineConfig } from '@playwright/test';

// Browser tests run in Debian's Chromium against the development server, which serves
// the same embedded catalogue as the desktop app. Only loopback is ever contacted.
const PORTAL_PORT = Number(process.env.QUILLORN_PORTAL_PORT ?? 4173);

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
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE *.localhost, EXCLUDE 127.0.0.1',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--disable-quic',
        '--no-first-run',
        '--disable-gpu',
      ],
    },
  },
  webServer: [
    {
      command: `build/shell/quillorn-serve --port ${PORTAL_PORT}`,
      url: `http://127.0.0.1:${PORTAL_PORT}/`,
      reuseExistingServer: false,
      stdout: 'ignore',
      stderr: 'pipe',
    },
  ],
});
