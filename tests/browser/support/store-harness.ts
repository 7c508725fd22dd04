import type { Page } from '@playwright/test';
import { installPageHarness } from './page-harness';
import type { LocalStore } from '../../../portal/data/store/local-store';
import type { StoreModules } from './store-harness-entry';

export type StoreHarnessWindow = Window & { quillornStore: LocalStore; storeModules: StoreModules };

// A second connection to the page's database, through the same store code the portal uses.
// Its writes are committed data for the portal, but the portal's live lists only hear of
// writes made through the portal's own store, so lay rows out before the view is shown.
export function installStoreHarness(page: Page): Promise<void> {
  return installPageHarness(page, 'store-harness-entry.ts');
}

export async function putRows(page: Page, table: 'courses' | 'progress' | 'assessments', rows: object[]): Promise<void> {
  await page.evaluate(
    async ([name, records]) => {
      const store = (window as unknown as StoreHarnessWindow).quillornStore;
      for (const record of records) await (store[name as 'courses'].put as (row: unknown) => Promise<unknown>)(record);
    },
    [table, rows] as const,
  );
}

export async function courseRows(page: Page): Promise<Record<string, unknown>[]> {
  return page.evaluate(() => (window as unknown as StoreHarnessWindow).quillornStore.courses.toArray() as unknown as Promise<Record<string, unknown>[]>);
}

// Every record of a table as stored, ascending by primary key.
export async function tableRows(page: Page, table: 'courses' | 'progress' | 'assessments'): Promise<Record<string, unknown>[]> {
  return page.evaluate(
    (name) => (window as unknown as StoreHarnessWindow).quillornStore[name as 'courses'].toArray() as unknown as Promise<Record<string, unknown>[]>,
    table,
  );
}
