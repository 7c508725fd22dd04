import type { Page } from '@playwright/test';
import { installApiHarness, type HarnessWindow, type ServerCalls } from './support/api-harness';
import { expect, test } from './support/content-server';
import { openBlankPortalPage, storedToken } from './support/session';

type Outcome = { ok: true; value: unknown } | { ok: false; message: string };
type CallName = 'fetchCourses' | 'fetchCourseBundle' | 'signIn' | 'uploadProgress' | 'uploadAssessmentResults';

const progressRecord = {
  courseId: '7', lessonId: 'l1', subject: '', topic: 'What a cell is', completionPercent: 100, score: 100, completedAt: 1_750_000_000_000, synced: 0, id: 1,
};
const assessmentResult = {
  courseId: '7', assessmentId: '7-1750000000000', answers: [{ questionId: 'q1', answerId: 'a2', correct: true }], score: 100, completedAt: 1_750_000_000_000, synced: 0, id: 1,
};

// One call of each kind, with arguments that the server would accept.
const CALLS: Record<CallName, unknown[]> = {
  fetchCourses: [],
  fetchCourseBundle: ['7'],
  signIn: ['student@quillorn.test', 'learn-offline-42'],
  uploadProgress: [[progressRecord]],
  uploadAssessmentResults: [[assessmentResult]],
};
const ROUTE_OF: Record<CallName, 'courses' | 'course' | 'auth' | 'progress' | 'assessments'> = {
  fetchCourses: 'courses',
  fetchCourseBundle: 'course',
  signIn: 'auth',
  uploadProgress: 'progress',
  uploadAssessmentResults: 'assessments',
};

async function openPortalWithToken(page: Page, token: string | null): Promise<void> {
  await openBlankPortalPage(page);
  await page.evaluate((value) => (value === null ? localStorage.removeItem('auth_token') : localStorage.setItem('auth_token', value)), token);
  await installApiHarness(page);
}

async function call(page: Page, name: CallName, args: unknown[] = CALLS[name]): Promise<Outcome> {
  return page.evaluate(
    async ([callName, callArgs]) => {
      const api = (window as unknown as HarnessWindow).quillornApi;
      const fn = api[callName as CallName] as (...a: unknown[]) => Promise<unknown>;
      try {
        return { ok: true as const, value: await fn(...(callArgs as unknown[])) };
      } catch (error) {
        return { ok: false as const, message: (error as Error).message };
      }
    },
    [name, args] as const,
  );
}

// Starts a call whose outcome is written to sessionStorage, which survives the page
// load that a 401 sets off.
async function startCall(page: Page, name: CallName): Promise<void> {
  await page.evaluate(
    ([callName, callArgs]) => {
      const api = (window as unknown as HarnessWindow).quillornApi;
      const fn = api[callName as keyof ServerCalls] as (...a: unknown[]) => Promise<unknown>;
      fn(...(callArgs as unknown[])).then(
        () => sessionStorage.setItem('outcome', 'resolved'),
        (error: Error) => sessionStorage.setItem('outcome', error.message),
      );
    },
    [name, CALLS[name]] as const,
  );
}

test('requests carry no Authorization without a token and "Bearer <token>" with one', async ({ page, contentServer }) => {
  await openPortalWithToken(page, null);
  const signedIn = await call(page, 'signIn');
  expect(signedIn.ok).toBe(true);
  const { token, account } = (signedIn as { value: { token: string; account: string } }).value;
  expect(token).toMatch(/\S{16,}/);
  // The server's user id, as text.
  expect(account).toBe('1');

  await page.evaluate((value) => localStorage.setItem('auth_token', value), token);
  expect(await call(page, 'fetchCourses')).toMatchObject({ ok: true });
  expect(await call(page, 'uploadProgress')).toEqual({ ok: true, value: undefined });

  const { requests } = await contentServer.client.requests();
  const sent = requests.filter((entry) => !entry.preflight);
  expect(sent.map((entry) => [entry.route, entry.authorization])).toEqual([
    ['auth', null],
    ['courses', `Bearer ${token}`],
    ['progress', `Bearer ${token}`],
  ]);
  expect(sent[0]!.contentType).toBe('application/json');
  expect(sent[0]!.origin).toBe(new URL(page.url()).origin);
  expect(sent[1]!.contentType).toBeNull();
});

test('the calls ask the server what they should and read its answers', async ({ page, contentServer }) => {
  await openPortalWithToken(page, null);
  await contentServer.signInPage(page);
  await installApiHarness(page);

  const courses = await call(page, 'fetchCourses');
  expect(courses.ok && (courses.value as { id: string }[]).map((course) => course.id)).toEqual(['7', '12', '3', '21']);

  const bundle = await call(page, 'fetchCourseBundle', ['12']);
  expect(bundle.ok).toBe(true);
  const value = (bundle as { value: Record<string, unknown[]> & { course: { id: string } } }).value;
  expect(value.course.id).toBe('12');
  expect(value.lessons?.length).toBeGreaterThan(0);
  expect(value.questions?.length).toBeGreaterThan(0);
  expect(value.answers?.length).toBeGreaterThan(0);

  expect(await call(page, 'uploadProgress')).toEqual({ ok: true, value: undefined });
  expect(await call(page, 'uploadAssessmentResults')).toEqual({ ok: true, value: undefined });
  const uploads = await contentServer.client.uploads();
  expect(uploads.progress.map((batch) => batch.records)).toEqual([[progressRecord]]);
  expect(uploads.assessments.map((batch) => batch.records)).toEqual([[assessmentResult]]);

  const urls = (await contentServer.client.requests()).requests.filter((entry) => !entry.preflight).map((entry) => `${entry.method} ${entry.url}`);
  expect(urls).toEqual([
    'POST /documents/api/auth/local',
    'GET /documents/api/courses',
    'GET /documents/api/courses/12?populate=deep',
    'POST /documents/api/progress/bulk',
    'POST /documents/api/assessments/bulk',
  ]);
});

test('a course id holding "/" and "?" stays inside its one path segment', async ({ page, contentServer }) => {
  await openPortalWithToken(page, null);
  await contentServer.signInPage(page);
  await installApiHarness(page);
  await contentServer.client.clearRequests();
  const outcome = await call(page, 'fetchCourseBundle', ['7/../../auth/local?x=1#y']);
  expect(outcome).toEqual({ ok: false, message: 'Request failed with status code 404' });
  const [request] = (await contentServer.client.requests('course')).requests.filter((entry) => !entry.preflight);
  expect(request?.url).toBe('/documents/api/courses/7%2F..%2F..%2Fauth%2Flocal%3Fx%3D1%23y?populate=deep');
  expect((await contentServer.client.requests('auth')).counts.auth ?? 0).toBe(0);
});

test.describe('a 401 reply', () => {
  for (const name of (Object.keys(CALLS) as CallName[]).filter((callName) => callName !== 'signIn')) {
    // The server must be running to answer 401, though the test does not steer it.
    test(`to ${name} removes the token and loads /login, and the call fails with it`, async ({ page, contentServer: _server }) => {
      await openPortalWithToken(page, 'token-the-server-never-issued');
      await page.evaluate(() => sessionStorage.removeItem('outcome'));
      await startCall(page, name);
      await expect(page).toHaveURL(/\/login$/);
      await expect(page.getByRole('heading', { name: 'Sign in' })).toBeVisible();
      expect(await page.evaluate(() => sessionStorage.getItem('outcome'))).toBe('Request failed with status code 401');
      expect(await storedToken(page)).toBeNull();
      // A whole new page, not a route change inside the old one.
      expect(await page.evaluate(() => 'quillornApi' in window)).toBe(false);
    });
  }

  // Some servers refuse a wrong password with 401: the sign-in failed, no session ended.
  test('to signIn fails with it and leaves the stored token and the page alone', async ({ page, contentServer }) => {
    await openPortalWithToken(page, null);
    const token = await contentServer.signInPage(page);
    await installApiHarness(page);
    await contentServer.client.setRoute('auth', { status: 401 });
    expect(await call(page, 'signIn', ['student@quillorn.test', 'not-the-password'])).toEqual({ ok: false, message: 'Request failed with status code 401' });
    expect(await storedToken(page)).toBe(token);
    expect(await page.evaluate(() => 'quillornApi' in window)).toBe(true);
  });
});

test('a 403 or 500 reply fails with its status and leaves the token and the page alone', async ({ page, contentServer }) => {
  await openPortalWithToken(page, null);
  const token = await contentServer.signInPage(page);
  await installApiHarness(page);
  for (const status of [403, 500]) {
    for (const name of Object.keys(CALLS) as CallName[]) {
      await contentServer.client.setRoute(ROUTE_OF[name], { status, times: 1 });
      expect(await call(page, name), `${name} with ${status}`).toEqual({ ok: false, message: `Request failed with status code ${status}` });
    }
  }
  expect(await storedToken(page)).toBe(token);
  expect(new URL(page.url()).pathname).toBe('/nowhere');
});

test('a 200 reply that is not JSON is the payload, not an error', async ({ page, contentServer }) => {
  await openPortalWithToken(page, null);
  await contentServer.signInPage(page);
  await installApiHarness(page);

  await contentServer.client.setRoute('courses', { reply: 'html', times: 1 });
  const html = await call(page, 'fetchCourses');
  expect(html.ok).toBe(true);
  expect((html as { value: string }).value).toMatch(/^<!doctype html>/i);

  await contentServer.client.setRoute('courses', { reply: 'malformed-json', times: 1 });
  const cutOff = await call(page, 'fetchCourses');
  expect(cutOff.ok && typeof cutOff.value).toBe('string');

  await contentServer.client.setRoute('courses', { reply: 'empty', times: 1 });
  expect(await call(page, 'fetchCourses')).toEqual({ ok: true, value: '' });

  await contentServer.client.setRoute('courses', { json: { data: null, meta: 1 }, times: 1 });
  expect(await call(page, 'fetchCourses')).toEqual({ ok: true, value: { data: null, meta: 1 } });
});

test('no reply at all is a "Network Error"', async ({ page, context, contentServer }) => {
  await openPortalWithToken(page, null);
  await contentServer.signInPage(page);
  await installApiHarness(page);

  // Held until cleared: the browser itself may retry a GET once on a dropped connection.
  await contentServer.client.setRoute('courses', { reply: 'drop' });
  expect(await call(page, 'fetchCourses')).toEqual({ ok: false, message: 'Network Error' });
  await contentServer.client.clearRoute('courses');

  await context.setOffline(true);
  expect(await call(page, 'fetchCourses')).toEqual({ ok: false, message: 'Network Error' });
  await context.setOffline(false);

  await contentServer.server.stop();
  expect(await call(page, 'fetchCourses')).toEqual({ ok: false, message: 'Network Error' });
});

test('a server that sends nothing for 30 seconds gives the time-limit message', async ({ page, contentServer }) => {
  await openPortalWithToken(page, null);
  await contentServer.signInPage(page);
  await installApiHarness(page);
  // Paused: only runFor moves the page's time, whatever real time the test takes.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60_000);
  await contentServer.client.setRoute('courses', { delayMs: 120_000 });

  await page.evaluate(() => {
    const api = (window as unknown as HarnessWindow).quillornApi;
    const outcome = window as unknown as { callOutcome?: string };
    api.fetchCourses().then(
      () => (outcome.callOutcome = 'resolved'),
      (error: Error) => (outcome.callOutcome = error.message),
    );
  });
  await expect.poll(async () => (await contentServer.client.requests('courses')).counts.courses ?? 0).toBe(1);
  await page.clock.runFor(29_999);
  expect(await page.evaluate(() => (window as unknown as { callOutcome?: string }).callOutcome)).toBeUndefined();
  await page.clock.runFor(1);
  await expect.poll(() => page.evaluate(() => (window as unknown as { callOutcome?: string }).callOutcome)).toBe('timeout of 30000ms exceeded');
});
