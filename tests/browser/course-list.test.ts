import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { lessonRow, putLessons } from './support/lesson-fixtures';
import { courseRows, installStoreHarness, putRows, type StoreHarnessWindow } from './support/store-harness';

const SERVER_ORDER = ['Fractions and Decimals', 'Cells and Living Things', 'Early River Civilisations', 'Writing Clear Paragraphs'];
const cards = (page: Page) => page.locator('main a.course-card');
const cardTitles = (page: Page) => cards(page).locator('h3');
const card = (page: Page, title: string) => cards(page).filter({ has: page.locator('h3', { hasText: title }) });
const heading = (page: Page) => page.getByRole('heading', { name: 'Available Courses', level: 2 });
const placeholders = (page: Page) => page.locator('main .course-list__placeholder');

const downloadedFractions = { id: '7', title: 'Fractions (as first downloaded)', grade: 6, subject: 'Mathematics', description: 'old', downloadedAt: 1_700_000_000_000 };
const downloadedCells = { id: '12', title: 'Cells and Living Things', grade: '7', subject: 'Science', downloadedAt: 1_700_000_100_000 };
const listedRivers = { id: '3', title: 'Early River Civilisations', grade: '8', subject: 'History' };
const noLongerListed = { id: '99', title: 'Retired Course', grade: 5, subject: 'Art', downloadedAt: 1_600_000_000_000 };

function completion(courseId: string, lessonId: string, completionPercent = 100) {
  return { courseId, lessonId, subject: '', topic: 'A lesson', completionPercent, score: 100, completedAt: 1_750_000_000_000, synced: 0 };
}

// Shows the course list by a navigation inside the already loaded page, which also works
// while the page has no connection.
async function showCourseList(page: Page): Promise<void> {
  await page.evaluate(() => {
    window.history.pushState(null, '', '/courses');
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
}

async function signInWithRows(page: Page, contentServer: ContentServerFixture, courses: object[], progress: object[] = []): Promise<string> {
  const token = await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'courses', courses);
  await putRows(page, 'progress', progress);
  await contentServer.client.clearRequests();
  return token;
}

async function courseListRequests(contentServer: ContentServerFixture): Promise<number> {
  return (await contentServer.client.requests('courses')).counts.courses ?? 0;
}

const badges = (page: Page) => cards(page).evaluateAll((links) => links.map((link) => link.querySelector('.course-card__badge')?.textContent ?? null));

test('online: the server\'s courses in its order, the student\'s downloads marked; the local rows take the server\'s data and the downloads stay', async ({ page, contentServer }) => {
  const token = await signInWithRows(page, contentServer, [downloadedFractions, downloadedCells, noLongerListed]);
  // Another student's download on the same computer is not this student's.
  await putRows(page, 'courses', [{ ...listedRivers, downloadedAt: 1_700_000_200_000 }], 'someone.else@quillorn.test');
  await showCourseList(page);

  await expect(heading(page)).toBeVisible();
  await expect(cardTitles(page)).toHaveText(SERVER_ORDER);
  expect(await badges(page)).toEqual(['Downloaded', 'Downloaded', null, null]);
  await expect(card(page, 'Retired Course')).toHaveCount(0);

  const reply = await contentServer.client.request('GET', '/documents/api/courses', { headers: { Authorization: `Bearer ${token}` } });
  const served = Object.fromEntries((JSON.parse(reply.text) as { data: { id: string }[] }).data.map((item) => [item.id, item]));
  const rows = Object.fromEntries((await courseRows(page)).map((row) => [row.id as string, row]));
  expect(Object.keys(rows).sort()).toEqual(['12', '21', '3', '7', '99']);
  expect(rows['7']).toEqual(served['7']);
  expect(rows['12']).toEqual(served['12']);
  expect(rows['3']).toEqual(served['3']);
  expect(rows['21']).toEqual(served['21']);
  const { downloadedAt: _retiredAt, ...retired } = noLongerListed;
  expect(rows['99']).toEqual(retired);
  // Which courses the student downloaded is kept apart, and the last list is the server's.
  const downloads = await page.evaluate(async () => (window as unknown as StoreHarnessWindow).quillornStore.downloads.toArray());
  expect(downloads.filter((row) => row.owner !== 'someone.else@quillorn.test').map((row) => [row.courseId, row.downloadedAt ?? null, row.listed])).toEqual([
    ['12', downloadedCells.downloadedAt, 1],
    ['21', null, 1],
    ['3', null, 1],
    ['7', downloadedFractions.downloadedAt, 1],
    ['99', noLongerListed.downloadedAt, 0],
  ]);
});

test('offline at the first visit: the local rows in ascending id order with their badges, the unlisted course included', async ({ page, context, contentServer }) => {
  await signInWithRows(page, contentServer, [downloadedFractions, downloadedCells, listedRivers, noLongerListed]);
  await context.setOffline(true);
  await showCourseList(page);

  // Ids are texts: "12" sorts before "3", "3" before "7", "7" before "99".
  await expect(cardTitles(page)).toHaveText(['Cells and Living Things', 'Early River Civilisations', 'Fractions (as first downloaded)', 'Retired Course']);
  expect(await badges(page)).toEqual(['Downloaded', null, 'Downloaded', 'Downloaded']);
  expect(await courseListRequests(contentServer)).toBe(0);
  await context.setOffline(false);
});

test.describe('an answer that cannot be used shows the local rows', () => {
  const answers: [string, Parameters<ContentServerFixture['client']['setRoute']>[1]][] = [
    ['a server error', { status: 500 }],
    ['a sign-in page with status 200', { reply: 'html' }],
    ['an envelope that holds no list', { json: { data: { courses: [] } } }],
    ['an item without an id', { json: { data: [{ id: '7', title: 'Fine' }, { title: 'no id' }] } }],
    ['a dropped connection', { reply: 'drop' }],
  ];
  for (const [situation, behaviour] of answers) {
    test(situation, async ({ page, contentServer }) => {
      await signInWithRows(page, contentServer, [downloadedCells, listedRivers]);
      await contentServer.client.setRoute('courses', behaviour);
      await showCourseList(page);
      await expect(cardTitles(page)).toHaveText(['Cells and Living Things', 'Early River Civilisations']);
      // A failed answer is not written anywhere.
      expect((await courseRows(page)).map((row) => row.title)).toEqual(['Cells and Living Things', 'Early River Civilisations']);
    });
  }
});

test('a slow server: placeholders until the time limit ends the request, then the local rows', async ({ page, contentServer }) => {
  await signInWithRows(page, contentServer, [listedRivers]);
  // Not paused: the views' effects wait for animation frames, which a paused clock holds back.
  await page.clock.install();
  await contentServer.client.setRoute('courses', { delayMs: 120_000 });
  await showCourseList(page);

  await expect(placeholders(page)).toHaveCount(6);
  await expect(heading(page)).toHaveCount(0);
  await expect.poll(() => courseListRequests(contentServer)).toBe(1);
  await page.clock.runFor(30_000);
  await expect(cardTitles(page)).toHaveText(['Early River Civilisations']);
  await expect(placeholders(page)).toHaveCount(0);
});

test('the placeholders pulse in grey while the first answer is awaited', async ({ page, contentServer }) => {
  await signInWithRows(page, contentServer, []);
  await contentServer.client.setRoute('courses', { delayMs: 2_000 });
  await showCourseList(page);
  const first = placeholders(page).first();
  await expect(first).toHaveCSS('height', '192px');
  await expect(first).toHaveCSS('border-radius', '12px');
  await expect(first).toHaveCSS('background-color', 'rgb(229, 231, 235)');
  await expect(first).toHaveCSS('animation-duration', '2s');
  await expect(cardTitles(page)).toHaveText(SERVER_ORDER);
});

test.describe('empty states', () => {
  const NO_COURSES = ['No courses found.', 'Your account has no courses assigned yet.'];
  const NOTHING_DOWNLOADED = ['No downloaded courses.', 'Connect to the internet and tap Sync to download your courses for offline use.'];
  const emptyTexts = (page: Page) => page.locator('main .course-list__empty p');

  test('the server lists no course', async ({ page, contentServer }) => {
    await signInWithRows(page, contentServer, [downloadedCells]);
    await contentServer.client.setCourseList([]);
    await showCourseList(page);
    await expect(emptyTexts(page)).toHaveText(NO_COURSES);
    await expect(heading(page)).toHaveCount(0);
  });

  test('offline with no local course', async ({ page, context, contentServer }) => {
    await signInWithRows(page, contentServer, []);
    await context.setOffline(true);
    await showCourseList(page);
    await expect(emptyTexts(page)).toHaveText(NOTHING_DOWNLOADED);
    await expect(page.locator('main .course-list__empty strong')).toHaveText('Sync');
    // Back online, the list that could not be had is asked for again.
    await context.setOffline(false);
    await expect(cardTitles(page)).toHaveText(SERVER_ORDER);
  });

  const UNREACHABLE = ['The school\'s server could not be reached.', 'Your courses will show here once it answers.'];

  test('online but the server stopped, with no local course: says the server could not be reached, not that no course is assigned', async ({ page, contentServer }) => {
    await signInWithRows(page, contentServer, []);
    await contentServer.server.stop();
    await showCourseList(page);
    await expect(emptyTexts(page)).toHaveText(UNREACHABLE);
    await expect(page.locator('main').getByRole('alert')).toContainText('could not be reached');
    await expect(page.locator('main').getByRole('button', { name: 'Try again' })).toBeVisible();
    await page.screenshot({ path: 'tests/artifacts/course-list-server-unreachable.png' });
  });

  test('online, the connection dropped with no local course: "Try again" asks again and shows the list once it answers', async ({ page, contentServer }) => {
    await signInWithRows(page, contentServer, []);
    await contentServer.client.setRoute('courses', { reply: 'drop' });
    await showCourseList(page);
    const tryAgain = page.locator('main').getByRole('button', { name: 'Try again' });
    await expect(tryAgain).toBeVisible();
    await contentServer.client.clearRoute('courses');
    await tryAgain.click();
    await expect(cardTitles(page)).toHaveText(SERVER_ORDER);
    await expect(page.locator('main').getByRole('alert')).toHaveCount(0);
  });
});

test('progress bars: completed lessons over the stored ones, each lesson once; no bar without stored lessons or without a completed one', async ({ page, contentServer }) => {
  await signInWithRows(page, contentServer, [], [completion('12', '1201'), completion('12', '1201'), completion('12', '1202', 0), completion('12', 'assessment')]);
  await putRows(page, 'progress', [completion('3', '301'), completion('21', 'l1')]);
  await putLessons(page, [
    lessonRow({ id: '1201', courseId: '12' }),
    lessonRow({ id: '1202', courseId: '12' }),
    ...['301', '302', '303', '304'].map((id) => lessonRow({ id, courseId: '3' })),
  ]);
  await showCourseList(page);
  await expect(cardTitles(page)).toHaveText(SERVER_ORDER);

  const bars = () => cards(page).evaluateAll((links) => links.map((link) => link.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow') ?? null));
  // Course 12: one of two lessons (marked twice, the other at 0); course 3: one of four;
  // course 21: a record, but no stored lesson.
  await expect.poll(bars).toEqual([null, '50', '25', null]);
  await expect(card(page, 'Early River Civilisations').locator('.progress-bar__labels')).toHaveText('Progress25%');
  await page.screenshot({ path: 'tests/artifacts/course-list-figures.png' });
});

// Counts, inside the page, the calls of fetch for the course list: a call is counted the
// moment the portal makes it, unlike a request the server may log a little later.
async function countCourseListFetches(page: Page): Promise<() => Promise<number>> {
  await page.evaluate(() => {
    const counter = window as unknown as { courseListFetches: number };
    counter.courseListFetches = 0;
    const original = window.fetch.bind(window);
    window.fetch = (input, init) => {
      const url = input instanceof Request ? input.url : String(input);
      if (new URL(url).pathname === '/documents/api/courses') counter.courseListFetches += 1;
      return original(input, init);
    };
  });
  return () => page.evaluate(() => (window as unknown as { courseListFetches: number }).courseListFetches);
}

// Leaves the course list for the progress view and comes back. The list view starts its
// course query and its live progress rows together, so once a bar is drawn, the query has
// started if it was going to. Its first step reads the course table; a write transaction on
// that table asked for afterwards waits for that read, and the query asks the server right
// after the read, before anything else runs. So when the write has settled, a query that
// was started has called fetch.
async function leaveAndReturn(page: Page): Promise<void> {
  const navigation = page.getByRole('navigation', { name: 'Main navigation' });
  await navigation.getByRole('link', { name: 'Progress' }).click();
  await expect(page).toHaveURL(/\/progress$/);
  await navigation.getByRole('link', { name: 'Courses' }).click();
  await expect(card(page, 'Writing Clear Paragraphs').locator('[role="progressbar"]')).toBeVisible();
  await page.evaluate(() => (window as unknown as StoreHarnessWindow).quillornStore.transaction(['courses'], async ({ courses }) => void (await courses.get('-'))));
}

test('returning within five minutes shows the stored list at once and asks the server nothing', async ({ page, contentServer }) => {
  await page.clock.install();
  await signInWithRows(page, contentServer, [], [completion('21', 'l1')]);
  await putLessons(page, [lessonRow({ id: 'l1', courseId: '21' })]);
  const fetches = await countCourseListFetches(page);
  await showCourseList(page);
  await expect(cardTitles(page)).toHaveText(SERVER_ORDER);
  expect(await fetches()).toBe(1);
  expect(await courseListRequests(contentServer)).toBe(1);
  // Were the list asked for again, this answer would replace it.
  await contentServer.client.setCourseList(['21']);

  await leaveAndReturn(page);
  await expect(cardTitles(page)).toHaveText(SERVER_ORDER);
  await expect(placeholders(page)).toHaveCount(0);
  expect(await fetches()).toBe(1);

  // The same return once the stored list is five minutes old does ask, and is seen to.
  await page.clock.fastForward(300_000);
  await leaveAndReturn(page);
  expect(await fetches()).toBe(2);
  await expect(cardTitles(page)).toHaveText(['Writing Clear Paragraphs']);
  expect(await courseListRequests(contentServer)).toBe(2);
});

test('a card: cover image, grade and subject line, title, description and a link to the course', async ({ page, contentServer }) => {
  await signInWithRows(page, contentServer, []);
  await showCourseList(page);
  const rivers = card(page, 'Early River Civilisations');
  await expect(rivers).toHaveAttribute('href', '/courses/3');
  await expect(rivers.locator('img')).toHaveAttribute('src', `${contentServer.server.origin}/uploads/thumbnails/rivers.svg`);
  await expect(rivers.locator('img')).toHaveAttribute('alt', '');
  await expect.poll(() => rivers.locator('img').evaluate((image: HTMLImageElement) => image.naturalWidth)).toBeGreaterThan(0);
  await expect(rivers.locator('img')).toHaveCSS('height', '144px');
  await expect(rivers.locator('img')).toHaveCSS('object-fit', 'cover');
  await expect(rivers.locator('.course-card__meta')).toHaveText('8 \u00b7 History');
  await expect(rivers.locator('.course-card__meta')).toHaveCSS('text-transform', 'uppercase');
  await expect(rivers.locator('.course-card__description')).toHaveCSS('-webkit-line-clamp', '2');
  await expect(card(page, 'Cells and Living Things').locator('img')).toHaveCount(0);

  await rivers.click();
  await expect(page).toHaveURL(/\/courses\/3$/);
  await expect(page.locator('main .route-view')).toHaveAttribute('data-route', 'course');
});

test('a cover that cannot load leaves the card laid out like one without a cover', async ({ page, contentServer }) => {
  await page.route('**/uploads/thumbnails/**', (route) => route.abort('internetdisconnected'));
  await signInWithRows(page, contentServer, []);
  await showCourseList(page);
  await expect(cardTitles(page)).toHaveText(SERVER_ORDER);
  const rivers = card(page, 'Early River Civilisations');
  const cells = card(page, 'Cells and Living Things');
  await expect(rivers.locator('img')).toHaveCount(0);
  // The grade line starts where it starts on a card that never had a cover.
  const metaOffset = (which: typeof rivers) =>
    which.evaluate((link) => link.querySelector('.course-card__meta')!.getBoundingClientRect().top - link.getBoundingClientRect().top);
  expect(await metaOffset(rivers)).toBe(await metaOffset(cells));
});

for (const [width, columns] of [[639, 1], [640, 2], [1023, 2], [1024, 3]] as const) {
  test(`at ${width}px the grid has ${columns} column(s)`, async ({ page, contentServer }) => {
    await page.setViewportSize({ width, height: 900 });
    await signInWithRows(page, contentServer, []);
    await showCourseList(page);
    await expect(cardTitles(page)).toHaveText(SERVER_ORDER);
    const template = await page.locator('main .course-grid').evaluate((grid) => getComputedStyle(grid).gridTemplateColumns);
    expect(template.split(' ')).toHaveLength(columns);
    await expect(page.locator('main .course-grid')).toHaveCSS('row-gap', '16px');
  });
}

test('a 401 to the course list ends the session and restarts at /login', async ({ page, contentServer }) => {
  await signInWithRows(page, contentServer, [downloadedCells]);
  await contentServer.client.revokeSessions();
  await showCourseList(page);
  await expect(page).toHaveURL(/\/login$/);
  await expect(page.getByRole('heading', { name: 'Sign in' })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('auth_token'))).toBeNull();
});

test.describe('accessibility', () => {
  async function seriousViolations(page: Page) {
    const results = await new AxeBuilder({ page }).analyze();
    return results.violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
      .map((violation) => ({ id: violation.id, targets: violation.nodes.map((node) => node.target) }));
  }

  test('the course list with cards, badges and bars has no serious or critical violation', async ({ page, contentServer }) => {
    await signInWithRows(page, contentServer, [downloadedCells], [completion('12', '1201')]);
    await putLessons(page, [lessonRow({ id: '1201', courseId: '12' }), lessonRow({ id: '1202', courseId: '12' })]);
    await showCourseList(page);
    await expect(cardTitles(page)).toHaveText(SERVER_ORDER);
    await expect(card(page, 'Cells and Living Things').locator('[role="progressbar"]')).toHaveAttribute('aria-valuenow', '50');
    await expect(card(page, 'Cells and Living Things').locator('.course-card__badge')).toBeVisible();
    expect(await seriousViolations(page)).toEqual([]);
  });

  test('the placeholders have no serious or critical violation', async ({ page, contentServer }) => {
    await signInWithRows(page, contentServer, []);
    await contentServer.client.setRoute('courses', { delayMs: 5_000 });
    await showCourseList(page);
    await expect(placeholders(page)).toHaveCount(6);
    expect(await seriousViolations(page)).toEqual([]);
  });

  test('the unreachable server\'s message has no serious or critical violation', async ({ page, contentServer }) => {
    await signInWithRows(page, contentServer, []);
    await contentServer.client.setRoute('courses', { status: 503 });
    await showCourseList(page);
    await expect(page.locator('main').getByRole('button', { name: 'Try again' })).toBeVisible();
    expect(await seriousViolations(page)).toEqual([]);
  });

  test('the empty state has no serious or critical violation', async ({ page, contentServer }) => {
    await signInWithRows(page, contentServer, []);
    await contentServer.client.setCourseList([]);
    await showCourseList(page);
    await expect(page.locator('main .course-list__empty')).toBeVisible();
    expect(await seriousViolations(page)).toEqual([]);
  });
});
