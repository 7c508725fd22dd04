import type { Page } from '@playwright/test';
import { hashPassword } from '../../tools/content-server/password-hash';
import type { Account } from '../../tools/content-server/wire-types';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { courseRows, installStoreHarness } from './support/store-harness';

const cardTitles = (page: Page) => page.locator('main a.course-card h3');

// A second student with a list of their own, added to this test's server only.
const second = { email: 'other.student@quillorn.test', password: 'another-student-7' };

async function addSecondStudent(contentServer: ContentServerFixture): Promise<void> {
  const state = contentServer.server.state as { accounts: readonly Account[] };
  const account: Account = { id: 902, username: 'other.student', email: second.email, passwordHash: await hashPassword(second.password), courseIds: ['21', '3'] };
  state.accounts = [...state.accounts, account];
}

async function signInWithForm(page: Page, email: string, password: string): Promise<void> {
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password').fill(password);
  await page.locator('form button[type="submit"]').click();
  await expect(page).toHaveURL(/\/courses$/);
}

test('a second student signing in right after the first one sees their own list; stored rows stay', async ({ page, contentServer }) => {
  await addSecondStudent(contentServer);
  await page.goto('/login');
  await signInWithForm(page, contentServer.demo.email, contentServer.demo.password);
  await expect(cardTitles(page)).toHaveText(['Fractions and Decimals', 'Cells and Living Things', 'Early River Civilisations', 'Writing Clear Paragraphs']);

  await page.getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(/\/login$/);
  await installStoreHarness(page);
  expect((await courseRows(page)).map((row) => row.id)).toEqual(['12', '21', '3', '7']);

  // Well within the five minutes the first list would be fresh for.
  await contentServer.client.clearRequests();
  await signInWithForm(page, second.email, second.password);
  await expect(cardTitles(page)).toHaveText(['Writing Clear Paragraphs', 'Early River Civilisations']);
  const asked = await contentServer.client.requests('courses');
  expect(asked.counts.courses).toBe(1);
  // The first student's rows are still stored; the second list was merged into them.
  expect((await courseRows(page)).map((row) => row.id)).toEqual(['12', '21', '3', '7']);
});
