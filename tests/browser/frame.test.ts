import { expect, test, type Page } from '@playwright/test';
import { storeToken, storedToken } from './support/session';

const sidebar = (page: Page) => page.getByRole('complementary', { name: 'Sidebar navigation' });
const openButton = (page: Page) => page.getByRole('button', { name: 'Open sidebar' });
const closeButton = (page: Page) => page.getByRole('button', { name: 'Close sidebar' });
const overlay = (page: Page) => page.locator('.app-frame__overlay');
const routeView = (page: Page) => page.locator('main .route-view');

// The sidebar's right edge: at or left of 0 means it is out of sight.
async function sidebarRightEdge(page: Page): Promise<number> {
  return page.locator('aside.sidebar').evaluate((element) => element.getBoundingClientRect().right);
}

async function waitForSlide(page: Page) {
  await page.locator('aside.sidebar').evaluate((element) =>
    Promise.all(element.getAnimations().map((animation) => animation.finished)),
  );
}

test.describe('at 600px', () => {
  test.use({ viewport: { width: 600, height: 800 } });

  test('the sidebar slides in over a dimmed page and a navigation item closes it and navigates', async ({ page }) => {
    await storeToken(page);
    await page.goto('/courses');
    await expect(page.getByRole('heading', { name: 'Student Portal', level: 1 })).toBeVisible();
    await expect(sidebar(page)).toBeHidden();
    expect(await sidebarRightEdge(page)).toBeLessThanOrEqual(0);
    await expect(overlay(page)).toHaveCount(0);
    await expect(openButton(page)).toHaveAttribute('aria-expanded', 'false');

    await openButton(page).click();
    await expect(openButton(page)).toHaveAttribute('aria-expanded', 'true');
    await expect(sidebar(page)).toBeVisible();
    const transition = await page.locator('aside.sidebar').evaluate((element) => {
      const style = getComputedStyle(element);
      return { duration: style.transitionDuration, timing: style.transitionTimingFunction, property: style.transitionProperty };
    });
    expect(transition.property).toContain('transform');
    expect(transition.duration).toContain('0.2s');
    expect(transition.timing).toContain('cubic-bezier(0.4, 0, 0.2, 1)');
    await waitForSlide(page);
    const box = await page.locator('aside.sidebar').boundingBox();
    expect(box).toMatchObject({ x: 0, y: 0, width: 224, height: 800 });
    await expect(overlay(page)).toHaveCSS('background-color', 'rgba(0, 0, 0, 0.4)');
    await expect(overlay(page)).toHaveAttribute('aria-hidden', 'true');
    expect(await overlay(page).boundingBox()).toMatchObject({ x: 0, y: 0, width: 600, height: 800 });
    await expect(closeButton(page)).toBeVisible();

    await page.getByRole('link', { name: 'Progress' }).click();
    await expect(page).toHaveURL(/\/progress$/);
    await expect(routeView(page)).toHaveAttribute('data-route', 'progress');
    await expect(openButton(page)).toHaveAttribute('aria-expanded', 'false');
    await expect(overlay(page)).toHaveCount(0);
    await expect(sidebar(page)).toBeHidden();
    await waitForSlide(page);
    expect(await sidebarRightEdge(page)).toBeLessThanOrEqual(0);
  });

  test('the close button and a click on the overlay close the sidebar', async ({ page }) => {
    await storeToken(page);
    await page.goto('/courses');

    await openButton(page).click();
    // The opened drawer takes focus; closing it gives focus back to the open button.
    await expect(closeButton(page)).toBeFocused();
    await page.keyboard.press('Tab');
    await expect(page.getByRole('link', { name: 'Courses' })).toBeFocused();
    await closeButton(page).click();
    await expect(openButton(page)).toHaveAttribute('aria-expanded', 'false');
    await expect(sidebar(page)).toBeHidden();
    await expect(openButton(page)).toBeFocused();

    await openButton(page).click();
    await expect(sidebar(page)).toBeVisible();
    // Click the dimmed page to the right of the sidebar.
    await overlay(page).click({ position: { x: 500, y: 400 } });
    await expect(overlay(page)).toHaveCount(0);
    await expect(openButton(page)).toHaveAttribute('aria-expanded', 'false');
    await expect(openButton(page)).toBeFocused();
    await expect(page).toHaveURL(/\/courses$/);
  });

  test('the header and content keep their narrow spacing', async ({ page }) => {
    await storeToken(page);
    await page.goto('/courses');
    await expect(page.getByRole('banner')).toHaveCSS('padding', '12px 16px');
    await expect(page.getByRole('main')).toHaveCSS('padding', '16px');
  });
});

test.describe('from 768px', () => {
  for (const width of [768, 1024]) {
    test(`at ${width}px the sidebar is always shown in the flow and neither button exists`, async ({ page }) => {
      await page.setViewportSize({ width, height: 800 });
      await storeToken(page);
      await page.goto('/courses');
      await expect(sidebar(page)).toBeVisible();
      expect(await page.locator('aside.sidebar').boundingBox()).toMatchObject({ x: 0, width: 224 });
      await expect(page.locator('aside.sidebar')).toHaveCSS('position', 'static');
      await expect(openButton(page)).toBeHidden();
      await expect(closeButton(page)).toBeHidden();
      await expect(page.getByRole('banner')).toHaveCSS('padding', '12px 24px');
      await expect(page.getByRole('main')).toHaveCSS('padding', '24px');
      const mainBox = await page.getByRole('main').boundingBox();
      expect(mainBox?.x).toBe(224);

      // A navigation item still navigates; nothing slides.
      await page.getByRole('link', { name: 'Progress' }).click();
      await expect(routeView(page)).toHaveAttribute('data-route', 'progress');
      await expect(sidebar(page)).toBeVisible();
    });
  }

  test('at 767px the narrow layout still applies', async ({ page }) => {
    await page.setViewportSize({ width: 767, height: 800 });
    await storeToken(page);
    await page.goto('/courses');
    await expect(openButton(page)).toBeVisible();
    await expect(sidebar(page)).toBeHidden();
  });
});

test('"Sign out" removes the token, replaces the entry with /login and keeps local data', async ({ page }) => {
  await storeToken(page);
  // Local data that must outlive signing out: a database record and another storage key.
  // The portal creates its own database on /courses; writing into it only once it exists
  // keeps this test from creating a database without the portal's tables.
  await page.goto('/courses');
  await expect
    .poll(() => page.evaluate(async () => (await indexedDB.databases()).some((db) => db.name === 'LearningAppDB')))
    .toBe(true);
  await page.evaluate(
    () =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open('LearningAppDB');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('courses', 'readwrite');
          tx.objectStore('courses').put({ id: 'c1', title: 'Algebra', downloadedAt: 1 });
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
  );
  await page.evaluate(() => window.localStorage.setItem('other-key', 'kept'));

  await page.goto('/courses');
  await page.getByRole('link', { name: 'Progress' }).click();
  await expect(page).toHaveURL(/\/progress$/);
  const entriesBefore = await page.evaluate(() => window.history.length);
  await page.getByRole('button', { name: 'Sign out' }).click();

  await expect(page).toHaveURL(/\/login$/);
  await expect(page.getByRole('heading', { name: 'Sign in' })).toBeVisible();
  expect(await storedToken(page)).toBeNull();
  expect(await page.evaluate(() => window.localStorage.getItem('other-key'))).toBe('kept');
  const course = await page.evaluate(
    () =>
      new Promise<unknown>((resolve, reject) => {
        const open = indexedDB.open('LearningAppDB');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction('courses').objectStore('courses').get('c1');
          get.onsuccess = () => {
            open.result.close();
            resolve(get.result);
          };
          get.onerror = () => reject(get.error);
        };
      }),
  );
  expect(course).toEqual({ id: 'c1', title: 'Algebra', downloadedAt: 1 });

  // "/progress" was replaced by "/login", not followed by it.
  expect(await page.evaluate(() => window.history.length)).toBe(entriesBefore);
});

test('the frame stays while moving between guarded routes, so its open sidebar stays open', async ({ page }) => {
  await page.setViewportSize({ width: 600, height: 800 });
  await storeToken(page);
  await page.goto('/courses');
  await openButton(page).click();
  await page.evaluate(() => {
    window.history.pushState(null, '', '/courses/abc');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
  await expect(routeView(page)).toHaveAttribute('data-route', 'course');
  await expect(openButton(page)).toHaveAttribute('aria-expanded', 'true');
});
