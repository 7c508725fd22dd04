import type { Page } from '@playwright/test';
import { expect, test } from './support/content-server';
import { openBlankPortalPage, storedToken } from './support/session';

const FAILED = 'Invalid email or password. Please try again.';
const emailField = (page: Page) => page.getByLabel('Email');
const passwordField = (page: Page) => page.getByLabel('Password');
const submitButton = (page: Page) => page.locator('form button[type="submit"]');
const alert = (page: Page) => page.getByRole('alert');

async function signInRequests(contentServer: { client: { requests(route: 'auth'): Promise<{ requests: { preflight: boolean; body: unknown }[] }> } }) {
  return (await contentServer.client.requests('auth')).requests.filter((entry) => !entry.preflight);
}

test('signing in stores the token and replaces /login with /courses', async ({ page, contentServer }) => {
  await openBlankPortalPage(page);
  await page.goto('/login');
  await emailField(page).fill(contentServer.demo.email);
  await passwordField(page).fill(contentServer.demo.password);
  await submitButton(page).click();

  await expect(page).toHaveURL(/\/courses$/);
  await expect(page.locator('main .route-view')).toHaveAttribute('data-route', 'courses');
  const token = await storedToken(page);
  expect(token).toBeTruthy();
  // The stored token is the one the server issued for this account.
  const reply = await contentServer.client.request('GET', '/documents/api/courses', { headers: { Authorization: `Bearer ${token}` } });
  expect(reply.status).toBe(200);

  await page.goBack();
  await expect(page).toHaveURL(/\/nowhere$/);
  await expect(page.getByRole('heading', { name: 'Sign in' })).toHaveCount(0);
});

test('Enter in the password field submits, and a second sign-in replaces the stored token', async ({ page, contentServer }) => {
  const first = await contentServer.signInPage(page);
  await page.goto('/login');
  // A stored token does not skip the form, nor fill it.
  await expect(emailField(page)).toHaveValue('');
  await expect(passwordField(page)).toHaveValue('');
  await emailField(page).fill(contentServer.demo.email);
  await passwordField(page).fill(contentServer.demo.password);
  await passwordField(page).press('Enter');
  await expect(page).toHaveURL(/\/courses$/);
  const second = await storedToken(page);
  expect(second).toBeTruthy();
  expect(second).not.toBe(first);
});

test.describe('every failure gives the one message, keeps the fields and stores nothing', () => {
  const cases: [string, (server: Parameters<Parameters<typeof test>[2]>[0]['contentServer']) => Promise<unknown>, string][] = [
    ['a wrong password', async () => {}, 'not-the-password'],
    // Some servers refuse a wrong password with 401: that is no ended session, and the page stays.
    ['a wrong password answered with 401', (server) => server.client.setRoute('auth', { status: 401 }), 'not-the-password'],
    ['a server error', (server) => server.client.setRoute('auth', { status: 500 }), 'learn-offline-42'],
    ['a server that is down', (server) => server.server.stop(), 'learn-offline-42'],
    ['a dropped connection', (server) => server.client.setRoute('auth', { reply: 'drop' }), 'learn-offline-42'],
    ['a success that carries no token', (server) => server.client.setRoute('auth', { json: { user: { id: 1 } } }), 'learn-offline-42'],
    ['a success whose token is empty', (server) => server.client.setRoute('auth', { json: { jwt: '', token: 'x' } }), 'learn-offline-42'],
    ['a sign-in page served with status 200', (server) => server.client.setRoute('auth', { reply: 'html' }), 'learn-offline-42'],
    // Tokens that no request header can carry as issued.
    ...(
      [
        ['a line break', 'eyJ0.abc\ndef'],
        ['a control character', 'eyJ0.abc\u0007def'],
        ['a character above U+00FF', 'eyJ0.abc\u0141def'],
        ['surrounding white space', ' eyJ0.abcdef '],
      ] as const
    ).map(([what, token]): (typeof cases)[number] => [
      `a success whose token holds ${what}`,
      (server) => server.client.setRoute('auth', { json: { jwt: token } }),
      'learn-offline-42',
    ]),
  ];
  for (const [situation, arrange, password] of cases) {
    test(situation, async ({ page, contentServer }) => {
      await page.goto('/login');
      await arrange(contentServer);
      await emailField(page).fill(contentServer.demo.email);
      await passwordField(page).fill(password);
      await submitButton(page).click();
      await expect(alert(page)).toHaveText(FAILED);
      await expect(submitButton(page)).toHaveText('Sign in');
      await expect(submitButton(page)).toBeEnabled();
      await expect(page).toHaveURL(/\/login$/);
      await expect(emailField(page)).toHaveValue(contentServer.demo.email);
      await expect(passwordField(page)).toHaveValue(password);
      expect(await storedToken(page)).toBeNull();
    });
  }

  test('no connection at all', async ({ page, context, contentServer }) => {
    await page.goto('/login');
    await context.setOffline(true);
    await emailField(page).fill(contentServer.demo.email);
    await passwordField(page).fill(contentServer.demo.password);
    await submitButton(page).click();
    await expect(alert(page)).toHaveText(FAILED);
    expect(await signInRequests(contentServer)).toEqual([]);
  });
});

test('a server that sends nothing within the time limit gives the one message', async ({ page, contentServer }) => {
  await page.goto('/login');
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60_000);
  await contentServer.client.setRoute('auth', { delayMs: 120_000 });
  await emailField(page).fill(contentServer.demo.email);
  await passwordField(page).fill(contentServer.demo.password);
  await submitButton(page).click();
  await expect.poll(async () => (await signInRequests(contentServer)).length).toBe(1);
  await page.clock.runFor(29_999);
  await expect(submitButton(page)).toHaveText('Signing in\u2026');
  await page.clock.runFor(1);
  await expect(alert(page)).toHaveText(FAILED);
  await expect(submitButton(page)).toHaveText('Sign in');
});

test('empty fields are sent as two empty texts', async ({ page, contentServer }) => {
  await page.goto('/login');
  await submitButton(page).click();
  await expect(alert(page)).toHaveText(FAILED);
  expect((await signInRequests(contentServer)).map((entry) => entry.body)).toEqual([{ identifier: '', password: '' }]);
});

test('the texts are sent as typed, spaces around the email included', async ({ page, contentServer }) => {
  await page.goto('/login');
  await emailField(page).fill(`  ${contentServer.demo.email} `);
  await passwordField(page).fill('p a s s');
  await submitButton(page).click();
  // The server does not know the address with spaces: a refusal, as for any wrong email.
  await expect(alert(page)).toHaveText(FAILED);
  const [request] = await signInRequests(contentServer);
  // The log masks passwords character by character, so only the length shows.
  expect(request?.body).toEqual({ identifier: `  ${contentServer.demo.email} `, password: '*******' });
});

test('while busy the button reads "Signing in…", is dimmed, and nothing submits again', async ({ page, contentServer }) => {
  await page.goto('/login');
  await emailField(page).fill(contentServer.demo.email);
  await passwordField(page).fill('wrong');
  await submitButton(page).click();
  await expect(alert(page)).toHaveText(FAILED);

  await contentServer.client.setRoute('auth', { delayMs: 1_500 });
  await submitButton(page).click();
  // The earlier message goes as soon as the new attempt starts.
  await expect(alert(page)).toHaveCount(0);
  await expect(submitButton(page)).toHaveText('Signing in\u2026');
  await expect(submitButton(page)).toBeDisabled();
  await expect(submitButton(page)).toHaveCSS('opacity', '0.5');
  await passwordField(page).press('Enter');
  await emailField(page).press('Enter');
  await submitButton(page).click({ force: true });

  await expect(alert(page)).toHaveText(FAILED);
  await expect(submitButton(page)).toHaveText('Sign in');
  await expect(submitButton(page)).toHaveCSS('opacity', '1');
  expect(await signInRequests(contentServer)).toHaveLength(2);
});

test('the form: labelled fields with completion hints, no built-in checks, the card\'s look', async ({ page }) => {
  await page.goto('/login');
  await expect(page.locator('form')).toHaveAttribute('novalidate', '');
  // An email field's value loses surrounding spaces on the platform, so it is a text field
  // that asks for the email keyboard.
  await expect(emailField(page)).toHaveAttribute('type', 'text');
  await expect(emailField(page)).toHaveAttribute('inputmode', 'email');
  await expect(emailField(page)).toHaveAttribute('autocomplete', 'email');
  await expect(emailField(page)).toHaveAttribute('aria-required', 'true');
  await expect(passwordField(page)).toHaveAttribute('type', 'password');
  await expect(passwordField(page)).toHaveAttribute('autocomplete', 'current-password');
  await expect(passwordField(page)).toHaveAttribute('aria-required', 'true');

  const card = page.locator('.sign-in__card');
  await expect(card).toHaveCSS('max-width', '384px');
  await expect(card).toHaveCSS('border-radius', '12px');
  await expect(card).toHaveCSS('padding', '32px');
  await expect(submitButton(page)).toHaveCSS('background-color', 'rgb(37, 99, 235)');
  await expect(submitButton(page)).toHaveCSS('color', 'rgb(255, 255, 255)');
  await submitButton(page).hover();
  await expect(submitButton(page)).toHaveCSS('background-color', 'rgb(29, 78, 216)');

  await emailField(page).focus();
  await expect(emailField(page)).toHaveCSS('border-color', 'rgb(37, 99, 235)');
  await expect(emailField(page)).toHaveCSS('box-shadow', 'rgb(37, 99, 235) 0px 0px 0px 1px');
  await expect(emailField(page)).toHaveCSS('outline-style', 'none');

  // The card sits in the middle of the page.
  const viewport = page.viewportSize()!;
  const box = (await card.boundingBox())!;
  expect(Math.abs(box.x + box.width / 2 - viewport.width / 2)).toBeLessThanOrEqual(1);
  expect(Math.abs(box.y + box.height / 2 - viewport.height / 2)).toBeLessThanOrEqual(1);
});

test('the email field has focus whenever the view opens, so typing goes there at once', async ({ page, contentServer }) => {
  await page.goto('/login');
  await expect(emailField(page)).toBeFocused();
  await page.keyboard.type(contentServer.demo.email);
  await expect(emailField(page)).toHaveValue(contentServer.demo.email);

  // Shown again inside the same page after a sign-out, where no page load helps.
  await contentServer.signInPage(page);
  await page.goto('/courses');
  await page.getByRole('button', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(/\/login$/);
  await expect(emailField(page)).toBeFocused();
  await page.keyboard.type('second@quillorn.test');
  await expect(emailField(page)).toHaveValue('second@quillorn.test');
});
