import { expect, test } from '@playwright/test';
import { openBlankPortalPage, storeToken } from './support/session';

const signInHeading = (page: import('@playwright/test').Page) => page.getByRole('heading', { name: 'Sign in' });
const routeView = (page: import('@playwright/test').Page) => page.locator('main .route-view');
const navLink = (page: import('@playwright/test').Page, name: string) =>
  page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name });

test('without a token a guarded path lands on /login and leaves no history entry for itself', async ({ page }) => {
  await openBlankPortalPage(page);
  await page.goto('/courses/abc');
  await expect(page).toHaveURL(/\/login$/);
  await expect(signInHeading(page)).toBeVisible();
  await expect(page.getByRole('banner')).toHaveCount(0);

  await page.goBack();
  await expect(page).toHaveURL(/\/nowhere$/);
});

test('an empty stored token counts as signed out', async ({ page }) => {
  await storeToken(page, '');
  await page.goto('/progress');
  await expect(page).toHaveURL(/\/login$/);
});

test('with a token "/" lands on /courses and back does not return to "/"', async ({ page }) => {
  await storeToken(page);
  await page.goto('/');
  await expect(page).toHaveURL(/\/courses$/);
  await expect(routeView(page)).toHaveAttribute('data-route', 'courses');
  await expect(navLink(page, 'Courses')).toHaveAttribute('aria-current', 'page');

  await page.goBack();
  await expect(page).toHaveURL(/\/nowhere$/);
});

test('/login is never guarded and never redirects, even with a token', async ({ page }) => {
  await storeToken(page);
  await page.goto('/login');
  await expect(signInHeading(page)).toBeVisible();
  await expect(page).toHaveURL(/\/login$/);
  await expect(page.getByRole('navigation')).toHaveCount(0);
});

test('a path that matches no route shows nothing at all, with or without a token', async ({ page }) => {
  for (const path of ['/nowhere', '/coursesX', '/courses/abc/lessons']) {
    await page.goto(path);
    await expect(page.locator('#root')).toBeEmpty();
    await expect(page).toHaveURL(new RegExp(`${path}$`));
  }
  await storeToken(page);
  await page.goto('/coursesX');
  // Give a would-be guard or redirect time to act before concluding that nothing happens.
  await page.waitForLoadState('networkidle');
  await expect(page.locator('#root')).toBeEmpty();
  await expect(page).toHaveURL(/\/coursesX$/);
});

test('matching ignores letter case and trailing slashes; the active item follows the path', async ({ page }) => {
  await storeToken(page);
  const cases: Array<[string, string, string | null]> = [
    ['/Progress/', 'progress', 'Progress'],
    ['/COURSES/', 'courses', 'Courses'],
    ['/courses/abc', 'course', 'Courses'],
    ['/courses/abc/assessment', 'assessment', 'Courses'],
    ['/courses/abc/Lessons/l1/', 'lesson', 'Courses'],
  ];
  for (const [path, route, active] of cases) {
    await page.goto(path);
    await expect(routeView(page)).toHaveAttribute('data-route', route);
    await expect(page).toHaveURL(new RegExp(`${path}$`));
    for (const label of ['Courses', 'Progress']) {
      const link = navLink(page, label);
      if (label === active) await expect(link).toHaveAttribute('aria-current', 'page');
      else await expect(link).not.toHaveAttribute('aria-current');
    }
  }
});

test('a plain click navigates in the page and pushes; a click on the current target replaces', async ({ page }) => {
  await storeToken(page);
  await page.goto('/courses');
  await page.evaluate(() => ((window as unknown as { __samePage: boolean }).__samePage = true));
  const historyLength = () => page.evaluate(() => window.history.length);
  const before = await historyLength();

  await navLink(page, 'Progress').click();
  await expect(page).toHaveURL(/\/progress$/);
  await expect(routeView(page)).toHaveAttribute('data-route', 'progress');
  expect(await historyLength()).toBe(before + 1);

  await navLink(page, 'Progress').click();
  expect(await historyLength()).toBe(before + 1);

  await page.goBack();
  await expect(page).toHaveURL(/\/courses$/);
  await expect(routeView(page)).toHaveAttribute('data-route', 'courses');
  await page.goForward();
  await expect(routeView(page)).toHaveAttribute('data-route', 'progress');

  // No reload happened on the way: the marker set on the window is still there.
  expect(await page.evaluate(() => (window as unknown as { __samePage?: boolean }).__samePage)).toBe(true);
});

test('a click with a modifier key is left to the browser', async ({ page, context }) => {
  await storeToken(page);
  await page.goto('/courses');
  const opened = context.waitForEvent('page');
  await navLink(page, 'Progress').click({ modifiers: ['Control'] });
  const other = await opened;
  await other.waitForLoadState();
  expect(other.url()).toMatch(/\/progress$/);
  await expect(page).toHaveURL(/\/courses$/);
  await expect(routeView(page)).toHaveAttribute('data-route', 'courses');
});

test('the guard decides once: moving between guarded routes does not read the token again', async ({ page }) => {
  await storeToken(page);
  await page.goto('/courses');
  await expect(routeView(page)).toHaveAttribute('data-route', 'courses');
  await page.evaluate(() => window.localStorage.removeItem('auth_token'));

  await navLink(page, 'Progress').click();
  await expect(routeView(page)).toHaveAttribute('data-route', 'progress');
  await expect(page).toHaveURL(/\/progress$/);

  // Leaving the guarded layout (to a path without a route) and coming back decides anew.
  await page.evaluate(() => {
    window.history.pushState(null, '', '/nowhere');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
  await expect(page.locator('#root')).toBeEmpty();
  await page.goBack();
  await expect(page).toHaveURL(/\/login$/);
  await expect(signInHeading(page)).toBeVisible();
});
