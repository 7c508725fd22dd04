import type { Page } from '@playwright/test';
import { installPageHarness } from './page-harness';
import type * as calls from '../../../portal/data/server/server-calls';

export type ServerCalls = typeof calls;
export type HarnessWindow = Window & { quillornApi: ServerCalls };

// Puts the server calls on the current portal page: its fetch, its security policy, its
// stored token and its location are the real ones.
export function installApiHarness(page: Page): Promise<void> {
  return installPageHarness(page, 'api-harness-entry.ts');
}
