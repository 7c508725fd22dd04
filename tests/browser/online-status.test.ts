import { expect, test } from '@playwright/test';
import { storeToken } from './support/session';

test('the indicator reads the connection at first show and follows offline and online notices', async ({ page, context }) => {
  // The page cannot be loaded while offline, so it is loaded on an empty path and the
  // frame is first shown by an in-page navigation after the connection has gone.
  await storeToken(page);
  await context.setOffline(true);
  await page.evaluate(() => {
    window.history.pushState(null, '', '/courses');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });

  // The header also announces the sync outcome in a status line of its own.
  const indicator = page.getByRole('banner').getByRole('status').filter({ has: page.locator('.online-indicator__dot') });
  const dot = indicator.locator('.online-indicator__dot');
  await expect(indicator).toHaveText('Offline');
  await expect(indicator.getByText('Offline')).toHaveCSS('color', 'rgb(220, 38, 38)');
  await expect(dot).toHaveCSS('background-color', 'rgb(239, 68, 68)');
  await expect(dot).toHaveAttribute('aria-hidden', 'true');

  await context.setOffline(false);
  await expect(indicator).toHaveText('Online');
  await expect(indicator.getByText('Online')).toHaveCSS('color', 'rgb(21, 128, 61)');
  await expect(dot).toHaveCSS('background-color', 'rgb(34, 197, 94)');

  await context.setOffline(true);
  await expect(indicator).toHaveText('Offline');
  await context.setOffline(false);
});
