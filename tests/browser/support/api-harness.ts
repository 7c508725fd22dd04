import type { Page } from '@playwright/test';
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type * as calls from '../../../portal/data/server/server-calls';
import { CONTENT_SERVER_PORT } from './ports';

export type ServerCalls = typeof calls;
export type HarnessWindow = Window & { quillornApi: ServerCalls };

const entry = path.join(path.dirname(fileURLToPath(import.meta.url)), 'api-harness-entry.ts');
let bundled: Promise<string> | undefined;

// The client's modules, bundled for the page with the same server address the portal
// under test was built with.
function harnessScript(): Promise<string> {
  bundled ??= build({
    entryPoints: [entry],
    bundle: true,
    write: false,
    format: 'iife',
    target: 'chrome110',
    define: { __QUILLORN_SERVER_URL__: JSON.stringify(`https://localhost:${CONTENT_SERVER_PORT}/documents/api`) },
    logLevel: 'warning',
  }).then((result) => result.outputFiles[0]!.text);
  return bundled;
}

// Runs the calls inside the current portal page: its fetch, its security policy, its
// stored token and its location are the real ones. Evaluated scripts are not subject to
// the page's script policy, unlike a script element.
export async function installApiHarness(page: Page): Promise<void> {
  await page.evaluate(await harnessScript());
}
