// "Continue: <lesson title>": the signed-in student's last opened lesson of a course, on the
// course card and the course page, kept for each student on this computer and never sent.
import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { loadSecondDemoAccount, type DemoAccount } from '../../tools/content-server';
import { expect, test } from './support/content-server';
import { goInside, lessonRow, putLessons } from './support/lesson-fixtures';
import { openBlankPortalPage } from './support/session';
import { installStoreHarness, putRows } from './support/store-harness';

const continueLinks = (page: Page) => page.locator('main').getByRole('link', { name: /^Continue: / });

async function signInAs(page: Page, who: DemoAccount): Promise<void> {
  if (!page.url().endsWith('/login')) await page.goto('/login');
  await page.getByLabel('Email').fill(who.email);
  await page.getByLabel('Password').fill(who.password);
  await page.locator('form button[type="submit"]').click();
  await expect(page).toHaveURL(/\/courses$/);
}

test('the last opened lesson is offered on the card and the course page, to its student only, and no request carries it', async ({ page, contentServer }) => {
  await openBlankPortalPage(page);
  await signInAs(page, contentServer.demo);
  await installStoreHarness(page);
  // Course 21 is on both students' lists; the first has it downloaded.
  await putRows(page, 'courses', [{ id: '21', title: 'Writing Clear Paragraphs', downloadedAt: 1 }]);
  await putLessons(page, [lessonRow({ id: 'p1', courseId: '21', order: 1, title: 'Topic sentences' }), lessonRow({ id: 'p2', courseId: '21', order: 2, title: 'Linking ideas' })]);
  await contentServer.client.clearRequests();

  await goInside(page, '/courses/21/lessons/p1');
  await expect(page.locator('main h2')).toHaveText('Topic sentences');
  await goInside(page, '/courses/21/lessons/p2');
  await expect(page.locator('main h2')).toHaveText('Linking ideas');
  await goInside(page, '/courses');
  const card = page.locator('main .course-card-cell').filter({ has: page.locator('a.course-card[href="/courses/21"]') });
  await expect(card.getByRole('link', { name: /^Continue: / })).toHaveText('Continue: Linking ideas');
  await expect(continueLinks(page)).toHaveCount(1);
  const results = await new AxeBuilder({ page }).include('main').analyze();
  expect(results.violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')).toEqual([]);

  await goInside(page, '/courses/21');
  await expect(continueLinks(page)).toHaveText('Continue: Linking ideas');
  await continueLinks(page).click();
  await expect(page).toHaveURL(/\/courses\/21\/lessons\/p2$/);
  // Nothing about where the student stopped went to the server.
  const { requests } = await contentServer.client.requests();
  expect(requests.filter((request) => !request.preflight && request.method !== 'GET')).toEqual([]);

  // The other student on this computer has no place to continue from in the same course.
  await page.locator('aside').getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(/\/login$/);
  await signInAs(page, loadSecondDemoAccount());
  await expect(page.locator('main a.course-card[href="/courses/21"]')).toBeVisible();
  await expect(continueLinks(page)).toHaveCount(0);
});
