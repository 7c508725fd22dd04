// Steps and reads shared by the tests of downloaded courses in the real app.
import { appOrigin, goInside, waitFor } from './harness.mjs';
import { demoAccount, port } from './test-content-server.mjs';

export const serverOrigin = `https://localhost:${port}`;
export const FRACTION_FILES = [
  '/uploads/fractions/cutting-a-pizza.mp4',
  '/uploads/fractions/cutting-a-pizza.webm',
  '/uploads/fractions/fraction-wall.png',
  '/uploads/fractions/fractions-worksheet.pdf',
  '/uploads/fractions/place-values.jpg',
  '/uploads/fractions/three-eighths.ogg',
];

export async function signIn(session) {
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/login`, { what: 'the sign-in page' });
  await session.sendKeys(await session.findElement('#email'), demoAccount.email);
  await session.sendKeys(await session.findElement('#password'), demoAccount.password);
  await session.click(await session.findElement('form button[type="submit"]'));
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses`, { what: 'the course list' });
}

// The usable element of `selector` whose text is `text`, as WebDriver's own reference, so
// that the click is a real one (scrolled into view, refused when covered). A disabled one
// is waited out: a click can return before the page has handled it, so the button a
// choice enables may not be enabled yet.
export async function elementWithText(session, selector, text) {
  const found = await waitFor(
    () =>
      session.execute(
        'return [...document.querySelectorAll(arguments[0])].find((element) => element.textContent.trim() === arguments[1] && !element.disabled) ?? null',
        [selector, text],
      ),
    { what: `${selector} reading "${text}"`, timeoutMs: 15_000 },
  );
  return Object.values(found)[0];
}

// Goes to a course's page inside the loaded portal and presses "Download Course" once the
// button is usable.
export async function startDownloadOnCoursePage(session, courseId) {
  await goInside(session, `/courses/${courseId}`);
  await waitFor(
    () => session.execute('const b = [...document.querySelectorAll("main button")].find((x) => x.textContent === "Download Course" && !x.disabled); b?.click(); return Boolean(b);'),
    { what: 'the download button', timeoutMs: 15_000 },
  );
}

// Opens a course from its card on the course list, as a student does.
export async function openCourse(session, courseId) {
  const card = await waitFor(
    async () => {
      try {
        return await session.findElement(`main a.course-card[href="/courses/${courseId}"]`);
      } catch {
        return null;
      }
    },
    { what: `the card of course ${courseId}`, timeoutMs: 15_000 },
  );
  await session.click(card);
  await waitFor(async () => (await session.currentUrl()) === `${appOrigin}/courses/${courseId}`, { what: `the page of course ${courseId}` });
}

// The buttons of the course page's action row, with their state.
export function actionButtons(session) {
  return session.execute('return [...document.querySelectorAll("main .course-detail__actions button")].map((button) => `${button.textContent}${button.disabled ? " (disabled)" : ""}`)');
}

export function lessonTitles(session) {
  return session.execute('return [...document.querySelectorAll("main a.lesson-row .lesson-row__title")].map((title) => title.textContent)');
}

export function unsavedLine(session) {
  return session.execute('return document.querySelector("main .course-detail__unsaved")?.textContent ?? null');
}

// What the page's storage holds: the keys of the media table and of the response cache,
// and the lessons of a course.
export function storage(session, courseId) {
  return session.executeAsync(
    `const [courseId, done] = arguments;
    const open = indexedDB.open('LearningAppDB');
    open.onerror = () => done({ error: String(open.error) });
    open.onsuccess = async () => {
      const db = open.result;
      const read = (table, fn) => new Promise((resolve, reject) => { const r = fn(db.transaction(table).objectStore(table)); r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });
      try {
        const media = await read('media', (s) => s.getAllKeys());
        // Which account downloaded a course is kept beside the course, not in its row.
        const downloads = await read('downloads', (s) => s.index('courseId').getAll(courseId));
        const lessons = await read('lessons', (s) => s.index('courseId').getAll(courseId));
        const cached = (await (await caches.open('learning-media-v1')).keys()).map((r) => r.url);
        db.close();
        done({ media: media.sort(), cached: cached.sort(), downloaded: downloads.some((row) => typeof row.downloadedAt === 'number'), lessons: lessons.length });
      } catch (error) {
        done({ error: String(error) });
      }
    };`,
    [courseId],
  );
}
