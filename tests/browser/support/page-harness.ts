import type { Page } from '@playwright/test';
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { CONTENT_SERVER_PORT } from './ports';

const bundles = new Map<string, Promise<string>>();

// A harness entry file of this folder, bundled once per run with the same server address
// the portal under test was built with.
function harnessScript(entryFile: string): Promise<string> {
  let bundled = bundles.get(entryFile);
  if (!bundled) {
    bundled = build({
      entryPoints: [path.join(path.dirname(fileURLToPath(import.meta.url)), entryFile)],
      bundle: true,
      write: false,
      format: 'iife',
      target: 'chrome110',
      define: { __QUILLORN_SERVER_URL__: JSON.stringify(`https://localhost:${CONTENT_SERVER_PORT}/documents/api`) },
      logLevel: 'warning',
    }).then((result) => result.outputFiles[0]!.text);
    bundles.set(entryFile, bundled);
  }
  return bundled;
}

// Runs the harness inside the current portal page, so the portal's own modules it bundles
// meet the page's real fetch, security policy, storage and location. Evaluated scripts are
// not subject to the page's script policy, unlike a script element.
export async function installPageHarness(page: Page, entryFile: string): Promise<void> {
  await page.evaluate(await harnessScript(entryFile));
}
