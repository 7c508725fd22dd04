import AxeBuilder from '@axe-core/playwright';
import { expect, test, type Page } from '@playwright/test';
import { test as testWithServer } from './support/content-server';
import { storeToken } from './support/session';
import { installStoreHarness, putRows } from './support/store-harness';

async function seriousViolations(page: Page) {
  const results = await new AxeBuilder({ page }).analyze();
  return results.violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map((violation) => ({ id: violation.id, impact: violation.impact, targets: violation.nodes.map((node) => node.target) }));
}

async function settle(page: Page) {
  await page.locator('aside.sidebar').evaluate((element) =>
    Promise.all(element.getAnimations().map((animation) => animation.finished)),
  );
}

for (const width of [600, 1280]) {
  test(`the frame at ${width}px has no serious or critical accessibility violation`, async ({ page }) => {
    await page.setViewportSize({ width, height: 800 });
    await storeToken(page);
    await page.goto('/courses/abc');
    await expect(page.getByRole('heading', { name: 'Student Portal' })).toBeVisible();
    expect(await seriousViolations(page)).toEqual([]);

    if (width < 768) {
      await page.getByRole('button', { name: 'Open sidebar' }).click();
      await settle(page);
      expect(await seriousViolations(page)).toEqual([]);
    }
  });
}

test('the frame offline, saying why Sync cannot be pressed, has no serious or critical accessibility violation', async ({ page, context }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await storeToken(page);
  await page.goto('/courses/abc');
  await context.setOffline(true);
  await expect(page.locator('header').getByText('Sync needs a connection')).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
});

test('the sign-in page has no serious or critical accessibility violation', async ({ page }) => {
  await page.goto('/login');
  await expect(page.getByRole('heading', { name: 'Sign in' })).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
});

testWithServer('the sign-in page showing its error has no serious or critical accessibility violation', async ({ page }) => {
  await page.goto('/login');
  await page.getByLabel('Email').fill('nobody@quillorn.test');
  await page.getByLabel('Password').fill('wrong');
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expect(page.getByRole('alert')).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
});

testWithServer('the question before signing out, also showing a failed sync, has no serious or critical accessibility violation', async ({ page, contentServer }) => {
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'progress', [{ courseId: '7', lessonId: 'l1', subject: '', topic: 'T', completionPercent: 100, score: 100, completedAt: 1, synced: 0 }]);
  await page.evaluate(() => {
    window.history.pushState(null, '', '/progress');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
  await page.locator('aside').getByRole('button', { name: 'Sign out' }).click();
  const question = page.getByRole('alertdialog', { name: '1 record has not been sent to the school yet.' });
  await expect(question).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);

  await contentServer.client.setRoute('progress', { status: 500 });
  await question.getByRole('button', { name: 'Sync now' }).click();
  await expect(question.getByRole('alert')).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
});
