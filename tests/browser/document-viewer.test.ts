import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import {
  corsFor,
  goInside,
  lessonPath,
  lessonRow,
  mediaTable,
  objectUrlCounts,
  pdfBytes,
  putCachedResponse,
  putLessons,
  putMediaEntry,
  responseCache,
  serveMedia,
  SERVER_ORIGIN,
  watchObjectUrls,
} from './support/lesson-fixtures';
import { installStoreHarness } from './support/store-harness';

const DOC_URL = `${SERVER_ORIGIN}/uploads/handout.pdf`;
const lesson = lessonRow({ id: 'l1', title: 'Reading the handout', content: 'Read the handout below.', mediaUrls: [DOC_URL] });
const pdf = pdfBytes();

const frame = (page: Page) => page.locator('main .document-viewer');
const pdfObject = (page: Page) => frame(page).locator('object');
const errorBox = (page: Page) => page.locator('main .document-viewer__error');
const loadingBox = (page: Page) => page.locator('main .document-viewer__loading');

async function signedInWith(page: Page, contentServer: ContentServerFixture): Promise<string> {
  await watchObjectUrls(page);
  const token = await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putLessons(page, [lesson]);
  return token;
}

test('a document held in the media table shows offline without a request', async ({ page, context, contentServer }) => {
  await signedInWith(page, contentServer);
  await putMediaEntry(page, DOC_URL, pdf, 'application/pdf');
  const requests = await serveMedia(page, (route) => route.abort());
  await context.setOffline(true);
  await goInside(page, lessonPath(lesson));

  await expect(pdfObject(page)).toHaveAttribute('data', /^blob:.+#toolbar=0&navpanes=0&scrollbar=1$/);
  await expect(pdfObject(page)).toHaveAttribute('type', 'application/pdf');
  await expect(pdfObject(page)).toHaveAttribute('aria-label', 'PDF: Reading the handout');
  await expect(frame(page).locator('.document-viewer__title')).toHaveText('Reading the handout');
  expect(requests).toEqual([]);
  await context.setOffline(false);
});

test('a document held only in the response cache shows from there and is not copied into the media table', async ({ page, contentServer }) => {
  await signedInWith(page, contentServer);
  await putCachedResponse(page, DOC_URL, pdf, 'application/pdf');
  const requests = await serveMedia(page, (route) => route.abort());
  await goInside(page, lessonPath(lesson));
  await expect(pdfObject(page)).toHaveAttribute('data', /^blob:/);
  expect(requests).toEqual([]);
  expect(await mediaTable(page)).toEqual([]);
});

test.describe('a downloaded document is stored in both places under the type the answer gives', () => {
  const cases: [string, Record<string, string>, string][] = [
    ['a type with a parameter', { 'Content-Type': 'application/pdf; qs=0.9' }, 'application/pdf'],
    ['no type at all', {}, 'application/pdf'],
    ['a type in capitals, kept as sent', { 'Content-Type': ' Application/PDF ' }, 'Application/PDF'],
  ];
  for (const [situation, headers, stored] of cases) {
    test(situation, async ({ page, contentServer }) => {
      const token = await signedInWith(page, contentServer);
      const requests = await serveMedia(page, (route) => route.fulfill({ status: 200, headers: { ...corsFor(page), ...headers }, body: pdf }));
      await goInside(page, lessonPath(lesson));
      await expect(pdfObject(page)).toHaveAttribute('data', /^blob:/);
      expect(requests).toEqual([{ url: DOC_URL, authorization: `Bearer ${token}` }]);
      const [entry] = await mediaTable(page);
      expect(entry).toEqual({ url: DOC_URL, mimeType: stored, size: pdf.length, blobType: stored.toLowerCase() });
      expect(await responseCache(page)).toEqual([{ url: DOC_URL, mimeType: stored, size: pdf.length, blobType: stored }]);
    });
  }
});

test('a document that arrived but could not be kept is shown, saying it is not saved for offline reading', async ({ page, contentServer }) => {
  await signedInWith(page, contentServer);
  // The response cache refuses every write, as a full disk would.
  await page.evaluate(() => {
    Cache.prototype.put = () => Promise.reject(new DOMException('The quota has been exceeded.', 'QuotaExceededError'));
  });
  await serveMedia(page, (route) => route.fulfill({ status: 200, headers: { ...corsFor(page), 'Content-Type': 'application/pdf' }, body: pdf }));
  await goInside(page, lessonPath(lesson));
  await expect(pdfObject(page)).toHaveAttribute('data', /^blob:/);
  await expect(errorBox(page)).toHaveCount(0);
  await expect(frame(page).getByRole('status')).toHaveText('Not saved for offline reading');
  // The note sits in the title bar in colours of its own: it must still read for everyone.
  const { violations } = await new AxeBuilder({ page }).include('main').analyze();
  expect(violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical').map((violation) => violation.id)).toEqual([]);
  expect(await mediaTable(page)).toEqual([]);
  expect(await responseCache(page)).toEqual([]);
});

test.describe('a failed load shows the error box and stores nothing', () => {
  const HTML = 'The server returned an HTML page instead of a PDF. Check CORS headers and that the user has permission to access this document.';
  const cases: [string, number, string | undefined, string][] = [
    ['404', 404, 'text/plain', 'HTTP 404 \u2014 could not download the document.'],
    ['401 keeps the session', 401, 'application/json', 'HTTP 401 \u2014 could not download the document.'],
    ['a sign-in page with status 200', 200, 'text/html; charset=utf-8', HTML],
  ];
  for (const [situation, status, type, message] of cases) {
    test(situation, async ({ page, contentServer }) => {
      const token = await signedInWith(page, contentServer);
      await serveMedia(page, (route) =>
        route.fulfill({ status, headers: { ...corsFor(page), ...(type ? { 'Content-Type': type } : {}) }, body: '<html>sign in</html>' }),
      );
      await goInside(page, lessonPath(lesson));
      await expect(errorBox(page).locator('.document-viewer__error-title')).toHaveText('Could not load the document');
      await expect(errorBox(page).locator('.document-viewer__error-message')).toHaveText(message);
      await expect(frame(page)).toHaveCount(0);
      expect(await mediaTable(page)).toEqual([]);
      expect(await responseCache(page)).toEqual([]);
      expect(await page.evaluate(() => localStorage.getItem('auth_token'))).toBe(token);
      await expect(page).toHaveURL(new RegExp(`${lessonPath(lesson)}$`));
    });
  }

  test('no connection: the platform\'s message', async ({ page, context, contentServer }) => {
    await signedInWith(page, contentServer);
    await context.setOffline(true);
    await goInside(page, lessonPath(lesson));
    await expect(errorBox(page).locator('.document-viewer__error-message')).not.toBeEmpty();
    await context.setOffline(false);
  });
});

test('the token goes only to the content server\'s own origin', async ({ page, contentServer }) => {
  await signedInWith(page, contentServer);
  const elsewhere = 'https://127.0.0.1:1/uploads/other.pdf';
  await putLessons(page, [{ ...lesson, mediaUrls: [elsewhere] }]);
  const seen: (string | undefined)[] = [];
  await page.route('https://127.0.0.1:1/**', async (route) => {
    seen.push((await route.request().allHeaders())['authorization']);
    await route.fulfill({ status: 200, headers: { ...corsFor(page), 'Content-Type': 'application/pdf' }, body: pdf });
  });
  await goInside(page, lessonPath(lesson));
  await expect(pdfObject(page)).toHaveAttribute('data', /^blob:/);
  expect(seen).toEqual([undefined]);
});

// Records which save and print keys reach the page's own handlers and whether a default
// action is still allowed. Real key presses show the propagation; a dispatched event shows
// whether its default was cancelled.
async function keysThatGetThrough(page: Page): Promise<{ reached: string[]; notCancelled: string[] }> {
  const presses: [string, { key: string; ctrlKey?: boolean; metaKey?: boolean; shiftKey?: boolean }][] = [
    ['Control+s', { key: 's', ctrlKey: true }],
    ['Control+p', { key: 'p', ctrlKey: true }],
    ['Control+Shift+S', { key: 'S', ctrlKey: true, shiftKey: true }],
    ['Meta+p', { key: 'p', metaKey: true }],
  ];
  await page.evaluate(() => {
    const seen: string[] = [];
    (window as unknown as { keysSeen: string[] }).keysSeen = seen;
    document.body.addEventListener('keydown', (event) => {
      if (event.key.length === 1) seen.push(event.key);
    });
  });
  for (const [press] of presses) await page.keyboard.press(press);
  const reached = await page.evaluate(() => (window as unknown as { keysSeen: string[] }).keysSeen.splice(0));
  const notCancelled = await page.evaluate((events) => {
    return events
      .filter(([, init]) => {
        const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
        document.body.dispatchEvent(event);
        return !event.defaultPrevented;
      })
      .map(([press]) => press);
  }, presses);
  return { reached, notCancelled };
}

test('the save and print keys are swallowed in all three states and work again after leaving', async ({ page, contentServer }) => {
  await signedInWith(page, contentServer);
  const secondLesson = lessonRow({ id: 'l2', mediaUrls: [`${SERVER_ORIGIN}/uploads/missing.pdf`] });
  await putLessons(page, [secondLesson]);
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  await serveMedia(page, async (route, url) => {
    if (url.endsWith('missing.pdf')) return route.fulfill({ status: 404, headers: corsFor(page), body: '' });
    await held;
    await route.fulfill({ status: 200, headers: { ...corsFor(page), 'Content-Type': 'application/pdf' }, body: pdf });
  });
  // Plain keys pass at all times.
  const nothingSwallowed = { reached: ['s', 'p', 'S', 'p'], notCancelled: ['Control+s', 'Control+p', 'Control+Shift+S', 'Meta+p'] };

  await goInside(page, lessonPath(lesson));
  await expect(loadingBox(page)).toContainText('Loading document…');
  expect(await keysThatGetThrough(page)).toEqual({ reached: [], notCancelled: [] });

  release();
  await expect(pdfObject(page)).toHaveAttribute('data', /^blob:/);
  expect(await keysThatGetThrough(page)).toEqual({ reached: [], notCancelled: [] });

  await goInside(page, lessonPath(secondLesson));
  await expect(errorBox(page)).toBeVisible();
  expect(await keysThatGetThrough(page)).toEqual({ reached: [], notCancelled: [] });
  await page.keyboard.press('a');

  await goInside(page, '/courses/c1');
  await expect(errorBox(page)).toHaveCount(0);
  expect(await keysThatGetThrough(page)).toEqual(nothingSwallowed);
});

test('right-clicking the frame shows no context menu; printing leaves the frame out', async ({ page, contentServer }) => {
  await signedInWith(page, contentServer);
  await putMediaEntry(page, DOC_URL, pdf, 'application/pdf');
  await goInside(page, lessonPath(lesson));
  await expect(pdfObject(page)).toHaveAttribute('data', /^blob:/);

  const menuAllowed = await frame(page).locator('.document-viewer__title-bar').evaluate((bar) => {
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
    bar.dispatchEvent(event);
    return !event.defaultPrevented;
  });
  expect(menuAllowed).toBe(false);

  await page.emulateMedia({ media: 'print' });
  await expect(frame(page)).toBeHidden();
  await expect(page.getByRole('heading', { name: 'Reading the handout' })).toBeVisible();
  await expect(page.locator('main .lesson-content')).toBeVisible();
  await page.emulateMedia({ media: 'screen' });
  await expect(frame(page)).toBeVisible();
});

test('leaving during a download shows nothing more, still stores the file in both places and leaves no object URL', async ({ page, contentServer }) => {
  await signedInWith(page, contentServer);
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  const requests = await serveMedia(page, async (route) => {
    await held;
    await route.fulfill({ status: 200, headers: { ...corsFor(page), 'Content-Type': 'application/pdf' }, body: pdf });
  });
  await goInside(page, lessonPath(lesson));
  await expect(loadingBox(page)).toBeVisible();
  await expect.poll(() => requests.length).toBe(1);
  await goInside(page, '/courses/c1');
  await expect(loadingBox(page)).toHaveCount(0);
  release();

  await expect.poll(async () => (await mediaTable(page)).map((entry) => entry.url)).toEqual([DOC_URL]);
  await expect.poll(async () => (await responseCache(page)).map((entry) => entry.url)).toEqual([DOC_URL]);
  expect(await objectUrlCounts(page)).toEqual({ live: 0, made: 0 });
  await expect(frame(page)).toHaveCount(0);
  await expect(errorBox(page)).toHaveCount(0);
});

test('the boxes and the frame in their colours and sizes', async ({ page, contentServer }) => {
  await signedInWith(page, contentServer);
  await putMediaEntry(page, DOC_URL, pdf, 'application/pdf');
  await page.setViewportSize({ width: 1200, height: 800 });
  await goInside(page, lessonPath(lesson));
  await expect(pdfObject(page)).toHaveCSS('height', '560px');
  await expect(pdfObject(page)).toHaveCSS('user-select', 'none');
  await expect(frame(page)).toHaveCSS('border-radius', '12px');
  await expect(frame(page)).toHaveCSS('margin-bottom', '24px');
  await expect(frame(page).locator('.document-viewer__title-bar')).toHaveCSS('background-color', 'rgb(249, 250, 251)');
  await page.setViewportSize({ width: 1200, height: 500 });
  await expect(pdfObject(page)).toHaveCSS('height', '400px');
});
