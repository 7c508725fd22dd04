// Serves a test-only bundle of a harness module on the application's own origin, under
// paths the real portal never uses, so the store runs with the origin's real storage.
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';

const harnessDir = path.dirname(fileURLToPath(import.meta.url));

export async function bundleHarness(entry: string): Promise<string> {
  const result = await build({
    entryPoints: [path.join(harnessDir, entry)],
    bundle: true,
    format: 'esm',
    target: ['es2022', 'chrome110'],
    write: false,
    logLevel: 'warning',
    jsx: 'automatic',
    jsxImportSource: 'preact',
  });
  const [output] = result.outputFiles;
  if (!output) throw new Error(`bundling ${entry} produced nothing`);
  return output.text;
}

export async function routeHarness(page: Page, name: string, script: string): Promise<string> {
  const pagePath = `/__${name}.html`;
  await page.route(`**/__${name}.js`, (route) => route.fulfill({ status: 200, contentType: 'text/javascript', body: script }));
  await page.route(`**${pagePath}`, (route) =>
    route.fulfill({
      status: 200,
      contentType: 'text/html',
      body: `<!doctype html><meta charset="utf-8"><title>${name}</title><script type="module" src="/__${name}.js"></script>`,
    }),
  );
  return pagePath;
}
