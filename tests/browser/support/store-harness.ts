import type { Page } from '@playwright/test';
import { installPageHarness } from './page-harness';
import type { LocalStore } from '../../../portal/data/store/local-store';
import type { StoreModules } from './store-harness-entry';
import { DEMO_ACCOUNT } from './session';

export type StoreHarnessWindow = Window & { quillornStore: LocalStore; storeModules: StoreModules };

// A second connection to the page's database, through the same store code the portal uses.
// Its writes are committed data for the portal, but the portal's live lists only hear of
// writes made through the portal's own store, so lay rows out before the view is shown.
export function installStoreHarness(page: Page): Promise<void> {
  return installPageHarness(page, 'store-harness-entry.ts');
}

// Lays rows out as the signed-in student's (the demo account unless named): records without
// an owner get the account, and every course is one the account was listed, downloaded when
// given with downloadedAt, as the course list and a download leave them.
export async function putRows(page: Page, table: 'courses' | 'progress' | 'assessments', rows: object[], account = DEMO_ACCOUNT): Promise<void> {
  await page.evaluate(
    async ([name, records, owner]) => {
      const store = (window as unknown as StoreHarnessWindow).quillornStore;
      for (const record of records as Array<Record<string, unknown>>) {
        if (name === 'courses') {
          const { downloadedAt, ...course } = record;
          await (store.courses.put as (row: unknown) => Promise<unknown>)(course);
          const relation = { key: [owner, course.id as string] as [string, string], owner, courseId: course.id as string, listed: 1 as const };
          await store.downloads.put(typeof downloadedAt === 'number' ? { ...relation, downloadedAt } : relation);
        } else {
          await (store[name as 'progress'].put as (row: unknown) => Promise<unknown>)({ owner, ...record });
        }
      }
    },
    [table, rows, account] as const,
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
