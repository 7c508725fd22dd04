import type { Page } from '@playwright/test';
import { installPageHarness } from './page-harness';
import type { MediaHarness } from './media-harness-entry';

export type MediaHarnessWindow = Window & { mediaHarness: MediaHarness };

// Puts the media cache's modules on the current portal page: its fetch, security policy,
// response cache and database are the real ones.
export function installMediaHarness(page: Page): Promise<void> {
  return installPageHarness(page, 'media-harness-entry.ts');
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
