import type { Page } from '@playwright/test';

// Opens the portal on a path that matches no route (an empty page, nothing redirects)
// so that the origin's storage can be prepared before the page under test loads.
export async function openBlankPortalPage(page: Page): Promise<void> {
  await page.goto('/nowhere');
}

// The account the demo student's sign-in names (the server's user id, as text).
export const DEMO_ACCOUNT = '1';

// A session as a sign-in leaves it: the token with its account beside it.
export async function storeToken(page: Page, token = 'test-token', account = DEMO_ACCOUNT): Promise<void> {
  await openBlankPortalPage(page);
  await page.evaluate(
    ([value, owner]) => {
      window.localStorage.setItem('auth_account', owner);
      window.localStorage.setItem('auth_token', value);
    },
    [token, account] as const,
  );
}

export async function storedToken(page: Page): Promise<string | null> {
  return page.evaluate(() => window.localStorage.getItem('auth_token'));
}
