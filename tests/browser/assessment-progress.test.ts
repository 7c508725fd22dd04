import AxeBuilder from '@axe-core/playwright';
import zlib from 'node:zlib';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { lessonRow, putLessons } from './support/lesson-fixtures';
import { installStoreHarness, putRows, type StoreHarnessWindow } from './support/store-harness';

async function seriousViolations(page: Page) {
  const results = await new AxeBuilder({ page }).analyze();
  return results.violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map((violation) => ({ id: violation.id, impact: violation.impact, targets: violation.nodes.map((node) => node.target) }));
}

const fractions = { id: '7', title: 'Fractions and Decimals', grade: 6, subject: 'Mathematics', downloadedAt: 1_700_000_000_000 };
const questions = [
  { id: 'q1', courseId: '7', lessonId: 'l1', assessmentId: 'a1', text: 'Which is larger?' },
  { id: 'q2', courseId: '7', lessonId: 'l2', assessmentId: 'a1', text: 'What is one half of 8?' },
];
const answers = [
  { id: 'a1', questionId: 'q1', text: 'One half', isCorrect: true },
  { id: 'a2', questionId: 'q1', text: 'One third', isCorrect: false },
  { id: 'b1', questionId: 'q2', text: 'Four', isCorrect: true },
  { id: 'b2', questionId: 'q2', text: 'Two', isCorrect: false },
];

async function layOut(page: Page, contentServer: ContentServerFixture, rows: { progress?: object[]; assessments?: object[] } = {}) {
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putRows(page, 'courses', [fractions]);
  await putRows(page, 'progress', rows.progress ?? []);
  await putRows(page, 'assessments', rows.assessments ?? []);
  await page.evaluate(
    async ([questionRows, answerRows]) => {
      const store = (window as unknown as StoreHarnessWindow).quillornStore;
      await store.questions.bulkPut(questionRows as never);
      await store.answers.bulkPut(answerRows as never);
    },
    [questions, answers] as const,
  );
}

async function showPath(page: Page, path: string) {
  await page.evaluate((target) => {
    window.history.pushState(null, '', target);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, path);
}

test('the assessment asking, showing a verdict and finished, and the progress view after it: no serious or critical accessibility violation', async ({ page, contentServer }) => {
  await layOut(page, contentServer);
  await showPath(page, '/courses/7/assessment');
  await expect(page.getByRole('radio', { name: 'One third' })).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);

  await page.getByRole('radio', { name: 'One third' }).click();
  await page.getByRole('button', { name: 'Check Answer' }).click();
  await expect(page.getByRole('radio', { name: /One third/ })).toContainText('\u2717 Incorrect');
  expect(await seriousViolations(page)).toEqual([]);

  await page.getByRole('button', { name: 'Next Question' }).click();
  await page.getByRole('radio', { name: 'Four' }).click();
  await page.getByRole('button', { name: 'Finish' }).click();
  await expect(page.getByRole('heading', { name: 'Assessment Complete' })).toBeVisible();
  await expect(page.getByText('1 / 2 correct')).toBeVisible();
  await expect(page.getByText('50%', { exact: true })).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);

  // The finished attempt is on the progress page at once, and waits for the next sync.
  await page.getByRole('link', { name: 'Progress' }).click();
  await expect(page.getByText('Assessment History')).toBeVisible();
  await expect(page.getByText('100% complete · 50% score')).toBeVisible();
  await expect(page.locator('header p.sync-status')).toHaveText('2 not synced');
  expect(await seriousViolations(page)).toEqual([]);
});

// The page's own database refuses the next write to the table, as a full disk would.
async function refuseNextWrite(page: Page, table: string): Promise<void> {
  await page.evaluate((name) => {
    const put = IDBObjectStore.prototype.put;
    let refuse = true;
    IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore['put']>) {
      if (this.name === name && refuse) {
        refuse = false;
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      }
      return put.apply(this, args);
    };
  }, table);
}

test('"Finish" that cannot store the attempt says so; pressing it again stores one result', async ({ page, contentServer }) => {
  await layOut(page, contentServer);
  await refuseNextWrite(page, 'assessments');
  await showPath(page, '/courses/7/assessment');
  await page.getByRole('radio', { name: 'One half' }).click();
  await page.getByRole('button', { name: 'Next Question' }).click();
  await page.getByRole('radio', { name: 'Four' }).click();
  const finish = page.getByRole('button', { name: 'Finish' });
  await finish.click();
  await expect(page.locator('main').getByRole('alert')).toHaveText('Your result could not be saved on this computer. Press "Finish" to try again.');
  await expect(page.getByText('Question 2 of 2')).toBeVisible();
  expect(await page.evaluate(() => (window as unknown as StoreHarnessWindow).quillornStore.assessments.toArray())).toEqual([]);
  expect(await seriousViolations(page)).toEqual([]);

  await finish.click();
  await expect(page.getByRole('heading', { name: 'Assessment Complete' })).toBeVisible();
  await expect(page.getByText('100%', { exact: true })).toBeVisible();
  const stored = await page.evaluate(async () => {
    const store = (window as unknown as StoreHarnessWindow).quillornStore;
    return { results: (await store.assessments.toArray()).length, records: (await store.progress.toArray()).map((row) => row.lessonId) };
  });
  expect(stored).toEqual({ results: 1, records: ['assessment'] });
});

test('one of four lessons and an 80% attempt read the same everywhere: 25% on the card, the course page and the progress view, an average of 80', async ({ page, contentServer }) => {
  const completedAt = Date.UTC(2025, 11, 14, 12);
  const lessonRecord = { courseId: '7', lessonId: '701', subject: '', topic: 'What a Fraction Means', completionPercent: 100, score: 100, completedAt, synced: 0 };
  await layOut(page, contentServer, {
    // The lesson marked twice, then the assessment's own record.
    progress: [lessonRecord, lessonRecord, { ...lessonRecord, lessonId: 'assessment', topic: 'Assessment', score: 80 }],
    assessments: [{ courseId: '7', assessmentId: `7-${completedAt}`, answers: [], score: 80, completedAt, synced: 0 }],
  });
  await putLessons(page, ['701', '702', '703', '704'].map((id, index) => lessonRow({ id, courseId: '7', order: index + 1, title: `Lesson ${index + 1}` })));

  await showPath(page, '/courses');
  const fractions = page.locator('main a.course-card', { has: page.locator('h3', { hasText: 'Fractions and Decimals' }) });
  await expect(fractions.locator('[role="progressbar"]')).toHaveAttribute('aria-valuenow', '25');
  await expect(fractions.locator('.course-card__badge')).toHaveText('Downloaded');
  await page.screenshot({ path: 'tests/artifacts/figures-course-list.png' });

  await showPath(page, '/courses/7');
  await expect(page.getByRole('progressbar', { name: 'Overall progress' })).toHaveAttribute('aria-valuenow', '25');
  await expect(page.locator('main').getByRole('img', { name: 'Completed' })).toHaveCount(1);
  await page.screenshot({ path: 'tests/artifacts/figures-course-page.png' });

  await showPath(page, '/progress');
  await expect(page.getByRole('progressbar', { name: 'Completion' })).toHaveAttribute('aria-valuenow', '25');
  await expect(page.getByRole('progressbar', { name: 'Avg Score' })).toHaveAttribute('aria-valuenow', '80');
  const topics = page.locator('main .progress-card__section', { has: page.getByRole('heading', { name: 'Topics' }) }).locator('li');
  await expect(topics).toHaveText(['What a Fraction Means100% complete · 100% score', 'Assessment100% complete · 80% score']);
  expect(await seriousViolations(page)).toEqual([]);
  await page.screenshot({ path: 'tests/artifacts/figures-progress-view.png' });
});

test('the progress view before any attempt says "No attempts yet" instead of a bar at 0', async ({ page, contentServer }) => {
  await layOut(page, contentServer);
  await putLessons(page, [lessonRow({ id: '701', courseId: '7' })]);
  await showPath(page, '/progress');
  await expect(page.getByRole('progressbar', { name: 'Completion' })).toHaveAttribute('aria-valuenow', '0');
  await expect(page.getByRole('progressbar', { name: 'Avg Score' })).toHaveCount(0);
  await expect(page.locator('main .progress-card__figure-note')).toHaveText('Avg ScoreNo attempts yet');
  expect(await seriousViolations(page)).toEqual([]);
});

test('a page that cannot be drawn shows a short message with a way back instead of a blank area', async ({ page, contentServer }) => {
  // A stored result whose time is no time at all: its date cannot be written.
  await layOut(page, contentServer, { assessments: [{ courseId: '7', assessmentId: '7-x', answers: [], score: 50, completedAt: 'yesterday', synced: 0 }] });
  await showPath(page, '/progress');
  await expect(page.locator('main').getByRole('alert')).toHaveText('This page could not be shown.Part of what is stored for it could not be read.');
  await expect(page.getByRole('heading', { name: 'Student Portal' })).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
  await page.screenshot({ path: 'tests/artifacts/view-error.png' });
  await page.locator('main').getByRole('link', { name: 'Back to courses' }).click();
  await expect(page).toHaveURL(/\/courses$/);
  await expect(page.getByRole('heading', { name: 'Available Courses' })).toBeVisible();
});

test('the header with a failed sync announced beside the button: no serious or critical accessibility violation', async ({ page, contentServer }) => {
  await layOut(page, contentServer, { progress: [{ courseId: '7', lessonId: 'l1', subject: '', topic: 'Halves', completionPercent: 100, score: 100, completedAt: 1, synced: 0 }] });
  await showPath(page, '/progress');
  await contentServer.client.setRoute('progress', { status: 500 });
  await page.getByRole('button', { name: 'Sync content and progress with server' }).click();
  await expect(page.locator('header p.sync-status')).toHaveText('Sync failed: Request failed with status code 500');
  expect(await seriousViolations(page)).toEqual([]);
});

for (const { locale, date } of [
  { locale: 'en-US', date: '12/14/2025' },
  { locale: 'de-DE', date: '14.12.2025' },
]) {
  test.describe(`under ${locale}`, () => {
    test.use({ locale, timezoneId: 'Europe/Berlin' });

    test(`the assessment history dates read ${date}`, async ({ page, contentServer }) => {
      // 23:30 UTC on the 13th is already the 14th in Berlin: the local calendar date counts.
      const completedAt = Date.UTC(2025, 11, 13, 23, 30);
      await layOut(page, contentServer, { assessments: [{ courseId: '7', assessmentId: `7-${completedAt}`, answers: [], score: 67, completedAt, synced: 0 }] });
      await showPath(page, '/progress');
      const row = page.locator('li', { hasText: '67%' });
      await expect(row).toHaveText(`${date}67%Review`);
    });
  });
}

test('a question picture arriving late moves none of the choices under the pointer', async ({ page, contentServer }) => {
  await layOut(page, contentServer);
  const picture = 'https://pictures.example/slow-fraction.png';
  await page.evaluate(async (url) => {
    const store = (window as unknown as StoreHarnessWindow).quillornStore;
    await store.questions.put({ id: 'q1', courseId: '7', lessonId: 'l1', assessmentId: 'a1', text: 'Which is larger?', mediaUrl: url } as never);
  }, picture);
  // A 40 × 30 PNG, held back until the choices have been measured.
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  let asked!: () => void;
  const requested = new Promise<void>((resolve) => (asked = resolve));
  await page.route(picture, async (route) => {
    asked();
    await released;
    await route.fulfill({ contentType: 'image/png', body: pngOfSize(40, 30) });
  });

  await showPath(page, '/courses/7/assessment');
  const choice = page.getByRole('radio', { name: 'One third' });
  await expect(choice).toBeVisible();
  await requested;
  const before = await choice.boundingBox();
  release();
  await expect.poll(() => page.evaluate(() => (document.querySelector('main img.question-card__image') as HTMLImageElement | null)?.complete === true && (document.querySelector('main img.question-card__image') as HTMLImageElement).naturalWidth > 0)).toBe(true);
  expect(await choice.boundingBox()).toEqual(before);
});

// A valid greyscale PNG of the given size.
function pngOfSize(width: number, height: number): Buffer {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes: Buffer) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff]! ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type: string, data: Buffer) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 0; // greyscale
  const rows = Buffer.alloc((width + 1) * height, 0x80);
  for (let row = 0; row < height; row++) rows[row * (width + 1)] = 0; // filter: none
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
