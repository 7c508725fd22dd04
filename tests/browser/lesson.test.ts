import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, test, type ContentServerFixture } from './support/content-server';
import { DEMO_ACCOUNT } from './support/session';
import {
  corsFor,
  goInside,
  lessonPath,
  lessonRow,
  objectUrlCounts,
  pdfBytes,
  putLessons,
  putMediaEntry,
  serveMedia,
  SERVER_ORIGIN,
  watchObjectUrls,
  wavBytes,
  type LessonRow,
} from './support/lesson-fixtures';
import { installStoreHarness, type StoreHarnessWindow } from './support/store-harness';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');
const media = (name: string) => `${SERVER_ORIGIN}/uploads/${name}`;
const main = (page: Page) => page.locator('main');
const title = (page: Page) => main(page).locator('.lesson-view__title');
const markComplete = (page: Page) => page.getByRole('button', { name: 'Mark as Complete' });

async function showLessons(page: Page, contentServer: ContentServerFixture, lessons: LessonRow[]): Promise<void> {
  await watchObjectUrls(page);
  await contentServer.signInPage(page);
  await installStoreHarness(page);
  await putLessons(page, lessons);
}

async function progressRows(page: Page): Promise<Record<string, unknown>[]> {
  return page.evaluate(() => (window as unknown as StoreHarnessWindow).quillornStore.progress.toArray() as unknown as Promise<Record<string, unknown>[]>);
}

test('a lesson: back link, title, text, one element per media URL in order, two documents with the lesson\'s title', async ({ page, contentServer }) => {
  const lesson = lessonRow({
    id: 'l 1/x',
    courseId: 'c/1',
    title: 'Rivers and floods',
    content: 'First paragraph.\n\nSecond one.',
    mediaUrls: [media('a.pdf'), media('clip.webm'), media('talk.wav'), media('map.png'), media('pdf/notes')],
  });
  await showLessons(page, contentServer, [lesson]);
  await serveMedia(page, (route, url) => {
    const type = url.endsWith('.png') ? 'image/png' : 'application/pdf';
    return route.fulfill({ status: 200, headers: { ...corsFor(page), 'Content-Type': type }, body: url.endsWith('.png') ? PNG : pdfBytes() });
  });
  await goInside(page, lessonPath(lesson));

  await expect(title(page)).toHaveText('Rivers and floods');
  await expect(main(page).getByRole('link', { name: '← Back to course' })).toHaveAttribute('href', '/courses/c%2F1');
  await expect(main(page).locator('.lesson-content p')).toHaveText(['First paragraph.', 'Second one.']);
  const kinds = main(page).locator('.lesson-view > :not(a, h2, .lesson-content, button)');
  await expect(main(page).locator('.document-viewer')).toHaveCount(2);
  await expect(kinds).toHaveCount(5);
  const order = await kinds.evaluateAll((elements) => elements.map((element) => element.localName + '.' + element.className.split(' ')[0]));
  expect(order).toEqual(['div.document-viewer', 'video.media-player__video', 'audio.media-player__audio', 'img.lesson-view__image', 'div.document-viewer']);
  await expect(main(page).locator('.document-viewer__title')).toHaveText(['Rivers and floods', 'Rivers and floods']);
  // Not held: played and shown from the network address.
  await expect(main(page).locator('video')).toHaveAttribute('src', media('clip.webm'));
  await expect(main(page).locator('img.lesson-view__image')).toHaveAttribute('src', media('map.png'));
  await expect(main(page).locator('img.lesson-view__image')).toHaveAttribute('alt', '');

  await main(page).getByRole('link', { name: '← Back to course' }).click();
  await expect(page).toHaveURL(/\/courses\/c%2F1$/);
});

test('a lesson that is not stored: the heading "Lesson", nothing else, and "Mark as Complete" records nothing', async ({ page, contentServer }) => {
  await showLessons(page, contentServer, []);
  await goInside(page, '/courses/c1/lessons/missing');
  await expect(title(page)).toHaveText('Lesson');
  await expect(main(page).locator('.lesson-content, .document-viewer, .document-viewer__loading, video, audio, img')).toHaveCount(0);
  await markComplete(page).click();
  await markComplete(page).click();
  // The button has done all it will once the page has answered another click.
  await main(page).getByRole('link', { name: '← Back to course' }).focus();
  expect(await progressRows(page)).toEqual([]);
});

test('"Mark as Complete" records the lesson once and turns into "Completed" with a check mark; a second press adds nothing', async ({ page, contentServer }) => {
  const lesson = lessonRow({ id: '10', courseId: '7', title: 'Tenths' });
  await showLessons(page, contentServer, [lesson]);
  await goInside(page, lessonPath(lesson));
  await expect(title(page)).toHaveText('Tenths');
  const before = Date.now();
  await markComplete(page).click();
  const done = main(page).getByRole('button', { name: 'Completed' });
  await expect(done).toBeVisible();
  await expect(done.locator('svg')).toHaveCount(1);
  await expect(done).toHaveAttribute('aria-disabled', 'true');
  await expect(markComplete(page)).toHaveCount(0);
  // A pointer and a keyboard press on it, past Playwright's own refusal to press a control marked disabled.
  await done.click({ force: true });
  await done.focus();
  await page.keyboard.press('Enter');
  // The header's count of unsent records has followed every record the page could have made.
  await expect(page.locator('header p.sync-status')).toHaveText('1 not synced');
  const rows = await progressRows(page);
  expect(rows).toEqual([
    {
      id: 1,
      // The signed-in student's.
      owner: DEMO_ACCOUNT,
      courseId: '7',
      lessonId: '10',
      subject: '',
      topic: 'Tenths',
      completionPercent: 100,
      score: 100,
      completedAt: expect.any(Number),
      synced: 0,
    },
  ]);
  expect(rows[0]!.completedAt as number).toBeGreaterThanOrEqual(before);

  // Coming back later, the lesson is still shown as completed.
  await goInside(page, '/courses/7');
  await goInside(page, lessonPath(lesson));
  await expect(main(page).getByRole('button', { name: 'Completed' })).toBeVisible();
  await page.screenshot({ path: 'tests/artifacts/lesson-after-mark-as-complete.png' });
});

test('a failed write of the completion record is shown, and pressing again records it', async ({ page, contentServer }) => {
  const lesson = lessonRow({ id: '10', courseId: '7', title: 'Tenths' });
  await showLessons(page, contentServer, [lesson]);
  // The page's own database refuses the next write to the progress table, as a full disk would.
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    let refuse = true;
    IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore['put']>) {
      if (this.name === 'progress' && refuse) {
        refuse = false;
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      }
      return put.apply(this, args);
    };
  });
  await goInside(page, lessonPath(lesson));
  await markComplete(page).click();
  await expect(main(page).getByRole('alert')).toHaveText('Your progress could not be saved on this computer. Press "Mark as Complete" to try again.');
  expect(await progressRows(page)).toEqual([]);
  const results = await new AxeBuilder({ page }).include('main').analyze();
  expect(results.violations.filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')).toEqual([]);

  await markComplete(page).click();
  await expect(main(page).getByRole('button', { name: 'Completed' })).toBeVisible();
  await expect(main(page).getByRole('alert')).toHaveCount(0);
  expect((await progressRows(page)).map((row) => row.lessonId)).toEqual(['10']);
});

test('a lesson whose content and some media addresses are of the wrong kind shows what is usable and can be marked complete', async ({ page, contentServer }) => {
  const lesson = lessonRow({ id: 'odd', courseId: '7', title: 'Odd pieces', mediaUrls: [null, 5, media('map.png'), ''] as unknown as string[] });
  (lesson as unknown as { content: unknown }).content = { html: '<p>not text</p>' };
  await showLessons(page, contentServer, [lesson]);
  await serveMedia(page, (route) => route.fulfill({ status: 200, headers: { ...corsFor(page), 'Content-Type': 'image/png' }, body: PNG }));
  await goInside(page, lessonPath(lesson));
  await expect(title(page)).toHaveText('Odd pieces');
  await expect(main(page).locator('img.lesson-view__image')).toHaveAttribute('src', media('map.png'));
  await expect(main(page).locator('.lesson-content, .document-viewer, video, audio')).toHaveCount(0);
  await markComplete(page).click();
  await expect(main(page).getByRole('button', { name: 'Completed' })).toBeVisible();
  expect((await progressRows(page)).map((row) => row.lessonId)).toEqual(['odd']);
});

// A lesson as content management systems write them: headings, lists, a table, a quote, code.
const STRUCTURED = `<h1>Fractions</h1><h2>Parts of a whole</h2><h3>Eighths</h3>
  <p>First paragraph.</p><p>Second paragraph.</p>
  <ul><li>Halves</li><li>Quarters<ul><li>Nested</li></ul></li></ul>
  <ol><li>Cut</li><li>Count</li></ol>
  <table><thead><tr><th>Fraction</th><th>Decimal</th></tr></thead><tbody><tr><td>3/8</td><td>0.375</td></tr></tbody></table>
  <blockquote>A quoted rule.</blockquote>
  <pre><code>3 / 8 = 0.375</code></pre>
  <p>Inline <code>x</code> and <a href="https://example.org/more">a link</a>.</p>`;

test('lesson markup keeps its structure: sized headings, spaced paragraphs, lists with markers, a ruled table, a quote and code', async ({ page, contentServer }) => {
  const markup = lessonRow({ id: 'm', content: STRUCTURED });
  const plain = lessonRow({ id: 'p', content: 'one\n\ntwo' });
  await showLessons(page, contentServer, [markup, plain]);
  await goInside(page, lessonPath(markup));
  const block = main(page).locator('.lesson-content');
  await expect(block.locator('h1')).toHaveText('Fractions');
  await expect(block).toHaveCSS('font-size', '16px');
  await expect(block).toHaveCSS('color', 'rgb(31, 41, 55)');
  await expect(block).toHaveCSS('contain', 'paint');

  const css = (selector: string, property: string) => block.locator(selector).first().evaluate((element, name) => getComputedStyle(element).getPropertyValue(name), property);
  const px = async (selector: string, property: string) => Number.parseFloat(await css(selector, property));
  // Each heading level stands apart from the next and from body text.
  const sizes = await Promise.all(['h1', 'h2', 'h3', 'p'].map((selector) => px(selector, 'font-size')));
  expect(sizes).toEqual([24, 20, 16, 16]);
  for (const heading of ['h1', 'h2', 'h3']) expect(await px(heading, 'font-weight')).toBeGreaterThanOrEqual(700);
  expect(await px('p', 'margin-bottom')).toBeGreaterThan(0);

  for (const [selector, marker] of [
    ['ul', 'disc'],
    ['ul ul', 'circle'],
    ['ol', 'decimal'],
  ] as const) {
    expect(await css(selector, 'list-style-type'), selector).toBe(marker);
    expect(await px(selector, 'padding-left'), selector).toBeGreaterThan(0);
  }
  for (const cell of ['th', 'td']) {
    expect(await css(cell, 'border-top-style'), cell).toBe('solid');
    expect(await px(cell, 'border-top-width'), cell).toBeGreaterThanOrEqual(1);
    expect(await px(cell, 'padding-left'), cell).toBeGreaterThanOrEqual(8);
  }
  expect(await css('th', 'background-color')).toBe('rgb(243, 244, 246)');
  // The columns no longer run together ("3/80.375"): the cells' texts stand well apart.
  const gap = await block.locator('tbody tr').evaluate((row) => {
    const [first, second] = Array.from(row.children).map((cell) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      return range.getBoundingClientRect();
    });
    return second!.left - first!.right;
  });
  expect(gap).toBeGreaterThanOrEqual(16);
  expect(await px('blockquote', 'border-left-width')).toBeGreaterThanOrEqual(2);
  expect(await px('blockquote', 'padding-left')).toBeGreaterThan(0);
  expect(await css('pre', 'font-family')).toMatch(/monospace/);
  expect(await css('pre', 'background-color')).toBe('rgb(243, 244, 246)');
  expect(await css('p code', 'background-color')).toBe('rgb(243, 244, 246)');
  expect(await css('a', 'color')).toBe('rgb(37, 99, 235)');
  await expect(markComplete(page)).toHaveCSS('background-color', 'rgb(22, 163, 74)');

  // Plain text reads at the same size.
  await goInside(page, lessonPath(plain));
  await expect(block).toHaveCSS('font-size', '16px');
  await expect(block.locator('p').nth(1)).toHaveText('two');
});

test('pictures in lesson markup are requested without a referrer and never wider than the lesson', async ({ page, contentServer }) => {
  const pictures = [`${SERVER_ORIGIN}/uploads/wide.png`, media('listed.png')];
  const lesson = lessonRow({ id: 'i', content: `<p>Picture:</p><img src="${pictures[0]}" alt="A wide picture" width="3000" height="10">`, mediaUrls: [pictures[1]!] });
  await showLessons(page, contentServer, [lesson]);
  const referrers = new Map<string, string | null>();
  await serveMedia(page, async (route, url) => {
    referrers.set(url, (await route.request().allHeaders())['referer'] ?? null);
    return route.fulfill({ status: 200, headers: { ...corsFor(page), 'Content-Type': 'image/png' }, body: PNG });
  });
  await goInside(page, lessonPath(lesson));
  const picture = main(page).getByRole('img', { name: 'A wide picture' });
  await expect.poll(() => picture.evaluate((element) => (element as HTMLImageElement).naturalWidth)).toBe(1);
  await expect(main(page).locator('img.lesson-view__image')).toHaveAttribute('src', pictures[1]!);
  await expect.poll(() => [...referrers.keys()].sort()).toEqual([...pictures].sort());
  expect(Object.fromEntries(referrers)).toEqual(Object.fromEntries(pictures.map((url) => [url, null])));
  const [pictureWidth, blockWidth] = await Promise.all([picture.evaluate((element) => element.getBoundingClientRect().width), main(page).locator('.lesson-content').evaluate((element) => element.clientWidth)]);
  expect(pictureWidth).toBeLessThanOrEqual(blockWidth);
});

test.describe('hostile lesson markup: nothing runs, nothing navigates, the frame stays visible and usable', () => {
  const rows: [string, string, ((page: Page) => Promise<void>)?][] = [
    ['a script', `<script>window.pwned = 'script'</script>`],
    ['event handlers', `<img src="nowhere.png" onerror="window.pwned='onerror'"><p onmouseover="window.pwned='hover'" id="hover-me">hover</p>`, (page) => main(page).getByText('hover').hover()],
    ['a javascript: link', `<a href="javascript:window.pwned='link'">Click me</a>`, (page) => main(page).getByText('Click me').click()],
    ['<base>', `<base href="https://evil.example/">`],
    ['a meta refresh', `<meta http-equiv="refresh" content="0;url=https://evil.example/refresh">`],
    ['a form posting elsewhere', `<form action="https://evil.example/steal" method="post"><input name="q" value="x"><button type="submit">Send</button></form>`],
    ['a style sheet hiding the header', `<style>header, aside, .app-header, .sidebar { display: none !important }</style>`],
    ['a fixed overlay', `<div id="overlay" style="position: fixed; inset: 0; z-index: 2147483647; background-color: rgb(255, 0, 0)">Overlay</div>`],
    ['srcdoc frames', `<iframe srcdoc="<script>parent.pwned='frame'</script>"></iframe><frameset><frame src="https://evil.example/f"></frameset>`],
    ['SVG with a script', `<svg><script>window.pwned='svg'</script><a href="javascript:window.pwned='svg-link'"><text y="20">svg link</text></a></svg>`],
    ['objects and embeds', `<object data="https://evil.example/o.pdf"></object><embed src="https://evil.example/e.swf">`],
    ['a link into a new window', `<a href="https://evil.example/new" target="_blank">Open</a>`],
  ];
  for (const [situation, hostile, act] of rows) {
    test(situation, async ({ page, contentServer }) => {
      const dialogs: string[] = [];
      page.on('dialog', (dialog) => {
        dialogs.push(dialog.message());
        void dialog.dismiss();
      });
      const evil: string[] = [];
      await page.route('**://evil.example/**', (route) => {
        evil.push(route.request().url());
        return route.fulfill({ status: 204 });
      });
      const lesson = lessonRow({ id: 'h', title: 'Hostile', content: `<p>Lesson text survives</p>${hostile}<p>After it</p>` });
      await showLessons(page, contentServer, [lesson]);
      const origin = new URL(page.url()).origin;
      await goInside(page, lessonPath(lesson));
      await expect(main(page).getByText('Lesson text survives')).toBeVisible();
      await expect(main(page).getByText('After it')).toBeVisible();
      if (act) await act(page);

      expect(await main(page).locator('.lesson-content').evaluate((block) => block.querySelectorAll('script, style, base, meta, link, form, input, button, iframe, frame, object, embed, svg, [onerror], [onmouseover], [target]').length)).toBe(0);
      expect(await page.evaluate(() => document.baseURI)).toBe(`${origin}${lessonPath(lesson)}`);
      await expect(page.getByRole('heading', { name: 'Student Portal' })).toBeVisible();
      // The frame still takes clicks: its navigation moves the page.
      await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name: /Progress/ }).click();
      await expect(page).toHaveURL(`${origin}/progress`);
      await page.goBack();
      await expect(page).toHaveURL(`${origin}${lessonPath(lesson)}`);
      await expect(main(page).getByText('Lesson text survives')).toBeVisible();

      expect(await page.evaluate(() => (window as unknown as { pwned?: string }).pwned)).toBeUndefined();
      expect(dialogs).toEqual([]);
      expect(evil).toEqual([]);
      expect(page.context().pages()).toHaveLength(1);
    });
  }

  test('ordinary formatting survives', async ({ page, contentServer }) => {
    const thumbnail = `${SERVER_ORIGIN}/uploads/thumbnails/fractions.svg`;
    const lesson = lessonRow({
      id: 'f',
      content: `<h2>Heading</h2><ol><li><strong>bold</strong> and <em>slanted</em></li></ol>
        <table><tbody><tr><th>Year</th><td colspan="2">1900</td></tr></tbody></table>
        <p><a href="https://example.org/more" title="More">Read more</a> <span style="color: rgb(220, 38, 38); position: absolute">red</span></p>
        <img src="${thumbnail}" alt="A diagram" width="120">`,
    });
    await showLessons(page, contentServer, [lesson]);
    await goInside(page, lessonPath(lesson));
    const block = main(page).locator('.lesson-content');
    await expect(block.locator('h2')).toHaveText('Heading');
    await expect(block.locator('ol > li > strong')).toHaveText('bold');
    await expect(block.locator('ol > li > em')).toHaveText('slanted');
    await expect(block.locator('td')).toHaveAttribute('colspan', '2');
    await expect(block.getByRole('link', { name: 'Read more' })).toHaveAttribute('href', 'https://example.org/more');
    await expect(block.locator('span')).toHaveCSS('color', 'rgb(220, 38, 38)');
    await expect(block.locator('span')).toHaveCSS('position', 'static');
    const image = block.getByRole('img', { name: 'A diagram' });
    await expect(image).toHaveAttribute('width', '120');
    await expect.poll(() => image.evaluate((element) => (element as HTMLImageElement).naturalWidth)).toBeGreaterThan(0);
  });
});

test.describe('media player', () => {
  test('a clip keeps its box while its own size is read, so the way on to the next lesson does not move', async ({ page, contentServer }) => {
    const lessons = [lessonRow({ id: 'v1', order: 1, mediaUrls: [media('fractions/cutting-a-pizza.webm')] }), lessonRow({ id: 'v2', order: 2 })];
    await showLessons(page, contentServer, lessons);
    // The clip is held back until the page has been measured without it.
    let letThrough = () => {};
    const held = new Promise<void>((resolve) => (letThrough = resolve));
    await serveMedia(page, async (route) => {
      await held;
      await route.continue();
    });
    await goInside(page, lessonPath(lessons[0]!));
    const video = main(page).locator('video');
    const next = main(page).locator('.lesson-steps__next');
    await expect(video).toHaveCount(1);
    await expect(next).toBeVisible();
    const before = await next.evaluate((element) => element.getBoundingClientRect().top);
    letThrough();
    await expect.poll(() => video.evaluate((element) => (element as HTMLVideoElement).videoWidth)).toBeGreaterThan(0);
    expect(await next.evaluate((element) => element.getBoundingClientRect().top)).toBe(before);
  });

  test('a held clip plays from an object URL, released when the lesson is left', async ({ page, contentServer }) => {
    const lesson = lessonRow({ id: 'a', mediaUrls: [media('talk.wav'), media('map.png')] });
    await showLessons(page, contentServer, [lesson]);
    await putMediaEntry(page, media('talk.wav'), wavBytes(), 'audio/wav');
    await putMediaEntry(page, media('map.png'), PNG, 'image/png');
    const requests = await serveMedia(page, (route) => route.abort());
    await goInside(page, lessonPath(lesson));

    const audio = main(page).locator('audio');
    await expect(audio).toHaveAttribute('src', /^blob:/);
    await expect(audio).toHaveAttribute('aria-label', 'Audio content');
    await expect(audio).toHaveCSS('margin-bottom', '16px');
    await expect.poll(() => audio.evaluate((element) => (element as HTMLAudioElement).readyState)).toBeGreaterThanOrEqual(1);
    const image = main(page).locator('img.lesson-view__image');
    await expect(image).toHaveAttribute('src', /^blob:/);
    await expect.poll(() => image.evaluate((element) => (element as HTMLImageElement).naturalWidth)).toBe(1);
    expect(requests).toEqual([]);
    expect(await objectUrlCounts(page)).toEqual({ live: 2, made: 2 });

    await goInside(page, '/courses/c1');
    await expect(audio).toHaveCount(0);
    expect(await objectUrlCounts(page)).toEqual({ live: 0, made: 2 });
  });

  test('the placeholder pulses while the source is looked up; an object URL that arrives after leaving is released at once', async ({ page, contentServer }) => {
    const lesson = lessonRow({ id: 'v', mediaUrls: [media('clip.webm'), media('talk.wav')] });
    await showLessons(page, contentServer, [lesson]);
    await putMediaEntry(page, media('clip.webm'), wavBytes(), 'video/webm');
    await putMediaEntry(page, media('talk.wav'), wavBytes(), 'audio/wav');
    // A write transaction on the media table that stays open holds every read of it back.
    await page.evaluate(async () => {
      const database = await new Promise<IDBDatabase>((resolve, reject) => {
        const opening = indexedDB.open('LearningAppDB');
        opening.onsuccess = () => resolve(opening.result);
        opening.onerror = () => reject(opening.error);
      });
      const table = database.transaction('media', 'readwrite').objectStore('media');
      const hold = { on: true };
      const keepBusy = () => {
        if (hold.on) table.get('nothing').onsuccess = keepBusy;
      };
      keepBusy();
      (window as unknown as { releaseMedia: () => void }).releaseMedia = () => (hold.on = false);
    });
    await goInside(page, lessonPath(lesson));
    const placeholders = main(page).getByRole('img', { name: 'Loading media…' });
    await expect(placeholders).toHaveCount(2);
    for (const placeholder of await placeholders.all()) {
      await expect(placeholder).toHaveCSS('background-color', 'rgb(229, 231, 235)');
      await expect(placeholder).toHaveCSS('border-radius', '8px');
      await expect(placeholder).toHaveCSS('animation-duration', '2s');
    }
    // A video's placeholder stands in the clip's own box, so the lesson below does not move;
    // an audio clip's is 3rem high.
    const video = await placeholders.nth(0).boundingBox();
    expect(Math.round(video!.height)).toBe(Math.round((video!.width * 9) / 16));
    await expect(placeholders.nth(1)).toHaveCSS('height', '48px');

    await goInside(page, '/courses/c1');
    await expect(placeholders).toHaveCount(0);
    expect(await objectUrlCounts(page)).toEqual({ live: 0, made: 0 });
    await page.evaluate(() => (window as unknown as { releaseMedia: () => void }).releaseMedia());
    await expect.poll(async () => (await objectUrlCounts(page)).made).toBe(2);
    expect(await objectUrlCounts(page)).toEqual({ live: 0, made: 2 });
  });
});

test('a lesson with every kind of media has no serious or critical accessibility violation', async ({ page, contentServer }) => {
  const lesson = lessonRow({
    id: 'all',
    title: 'Every kind',
    content: '<h2>Notes</h2><p>Some <strong>text</strong>.</p>',
    mediaUrls: [media('a.pdf'), media('clip.webm'), media('talk.wav'), media('map.png'), media('missing.pdf')],
  });
  await showLessons(page, contentServer, [lesson]);
  await putMediaEntry(page, media('a.pdf'), pdfBytes(), 'application/pdf');
  await putMediaEntry(page, media('talk.wav'), wavBytes(), 'audio/wav');
  await putMediaEntry(page, media('map.png'), PNG, 'image/png');
  await serveMedia(page, (route) => route.fulfill({ status: 404, headers: corsFor(page), body: '' }));
  await goInside(page, lessonPath(lesson));
  await expect(main(page).locator('.document-viewer object')).toHaveAttribute('data', /^blob:/);
  await expect(main(page).locator('.document-viewer__error')).toBeVisible();
  await expect(main(page).locator('audio')).toHaveAttribute('src', /^blob:/);
  await expect(main(page).locator('img.lesson-view__image')).toHaveAttribute('src', /^blob:/);
  const results = await new AxeBuilder({ page }).analyze();
  const serious = results.violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map((violation) => ({ id: violation.id, targets: violation.nodes.map((node) => node.target) }));
  expect(serious).toEqual([]);
});
