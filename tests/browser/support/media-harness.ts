import type { Page } from '@playwright/test';
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { MediaHarness } from './media-harness-entry';
import { CONTENT_SERVER_PORT } from './ports';

export type MediaHarnessWindow = Window & { mediaHarness: MediaHarness };

const entry = path.join(path.dirname(fileURLToPath(import.meta.url)), 'media-harness-entry.ts');
let bundled: Promise<string> | undefined;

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

// Puts the media cache's modules on the current portal page: its fetch, security policy,
// response cache and database are the real ones.
export async function installMediaHarness(page: Page): Promise<void> {
  await page.evaluate(await harnessScript());
}

export interface TierContents {
  cached: { type: string | null; size: number } | null;
  entry: { mimeType: string; size: number; cachedAt: number } | null;
}

// What each tier holds for a URL, read through the page's own storage.
export async function tiersOf(page: Page, url: string): Promise<TierContents> {
  return page.evaluate(async (key) => {
    const cache = await caches.open('learning-media-v1');
    const response = await cache.match(key);
    const store = new (window as unknown as MediaHarnessWindow).mediaHarness.LocalStore();
    const entry = await store.media.get(key);
    return {
      cached: response ? { type: response.headers.get('Content-Type'), size: (await response.arrayBuffer()).byteLength } : null,
      entry: entry ? { mimeType: entry.mimeType, size: entry.blob.size, cachedAt: entry.cachedAt } : null,
    };
  }, url);
}

// Runs cacheMedia in the page on a media cache bound to the given server base URL.
// Resolves with null on success or the failure's message.
export async function cacheMediaInPage(page: Page, baseUrl: string, u: string): Promise<string | null> {
  return page.evaluate(
    async ([base, path]) => {
      const { MediaCache, LocalStore } = (window as unknown as MediaHarnessWindow).mediaHarness;
      const media = new MediaCache({ baseUrl: base, store: new LocalStore() });
      try {
        await media.cacheMedia(path);
        return null;
      } catch (error) {
        return error instanceof Error ? error.message : String(error);
      }
    },
    [baseUrl, u] as const,
  );
}
