import type { Page } from '@playwright/test';

// Opens the portal on a path that matches no route (an empty page, nothing redirects)
// so that the origin's storage can be prepared before the page under test loads.
export async function openBlankPortalPage(page: Page): Promise<void> {
  await page.goto('/nowhere');
}

export async function storeToken(page: Page, token = 'test-token'): Promise<void> {
  await openBlankPortalPage(page);
  await page.evaluate((value) => window.localStorage.setItem('auth_token', value), token);
}

export async function storedToken(page: Page): Promise<string | null> {
  return page.evaluate(() => window.localStorage.getItem('auth_token'));
}
