import { afterEach, describe, expect, it, vi } from 'vitest';
import { ACCOUNT, answer, assessmentRow, downloadRow, freshStore, lesson, progressRow } from '../../../tests/unit-support/store-fixtures';
import { startLiveQuery } from '../store/live-query';
import type { SessionAccount } from '../session/session-account';
import { FakeCacheStorage } from '../../../tests/unit-support/fake-response-cache';
import { MediaCache } from '../media/media-cache';
import type { FetchFunction } from '../server/api-client';
import { ApiError } from '../server/api-error';
import type { LocalStore } from '../store/local-store';
import { bundleMediaList } from './bundle-records';
import { runCourseDownload, type CourseDownloadDependencies } from './course-downloader';
import { mediaFigure } from './download-figures';
import { DownloadProgressStore } from './download-progress-store';
import { countUnsavedMedia, unsavedMediaText } from './unsaved-media';
import { downloadedCourseBytes } from '../removal/course-storage';
import { bundleOf } from '../../../tools/content-server/sample-data';
import { BIG_COURSE_ID, bigCourse } from '../../../tools/content-server/sample-data/big-course';

const O = 'https://cms.example.test';
const BASE = `${O}/documents/api`;
const T0 = 1_700_000_000_000;

interface BundleShape {
  course: Record<string, unknown>;
  lessons: Record<string, unknown>[];
  questions: Record<string, unknown>[];
  answers: Record<string, unknown>[];
}

function bundle(fields: Partial<BundleShape> = {}): BundleShape {
  return {
    course: { id: 'c1', title: 'Cells', grade: 7, subject: 'Biology', extra: { kept: true } },
    lessons: [
      { id: 'l1', courseId: 'c1', order: 1, title: 'One', mediaUrls: ['/uploads/a.mp4'] },
      { id: 'l2', courseId: 'c1', order: 2, title: 'Two' },
    ],
    questions: [{ id: 'q1', courseId: 'c1', lessonId: 'l1', assessmentId: 'c1', text: 'Why?', mediaUrl: '' }],
    answers: [{ id: 'a1', questionId: 'q1', text: 'Because', isCorrect: true }],
    ...fields,
  };
}

function mediaFiles(count: number): string[] {
  return Array.from({ length: count }, (_, index) => `/uploads/file-${index}.png`);
}

function bundleWithMedia(urls: string[]): BundleShape {
  return bundle({ lessons: [{ id: 'l1', courseId: 'c1', order: 1, title: 'One', mediaUrls: urls }], questions: [], answers: [] });
}

// A download on a fresh store, with a real media cache in front of a fake network.
function setUp(
  options: { payload?: () => Promise<unknown>; media?: (url: string) => Response | Promise<Response>; shared?: { store: LocalStore; caches: FakeCacheStorage } } = {},
) {
  const store = options.shared?.store ?? freshStore().store;
  const caches = options.shared?.caches ?? new FakeCacheStorage();
  const mediaRequests: string[] = [];
  const sessions = { current: 1 };
  const fetch: FetchFunction = async (url) => {
    mediaRequests.push(url);
    return options.media ? options.media(url) : new Response(new Uint8Array([1, 2, 3]), { headers: { 'Content-Type': 'image/png' } });
  };
  const media = new MediaCache({ baseUrl: BASE, store, caches: () => caches.asCacheStorage(), readToken: async () => 'tok', fetch });
  let clock = T0;
  let payload = options.payload ?? (async () => bundle());
  const warnings: string[] = [];
  const progress = new DownloadProgressStore();
  const deps: CourseDownloadDependencies = {
    store,
    fetchBundle: () => payload(),
    resolveMediaUrl: (u) => media.resolve(u),
    cacheMedia: (u, onBytes) => media.cacheMedia(u, onBytes),
    warn: (message) => warnings.push(message),
    now: () => (clock += 1),
    isCurrentSession: (session) => session.generation === sessions.current,
    progress,
  };
  async function download(withProgress = true, account = ACCOUNT) {
    const figures: number[] = [];
    const session: SessionAccount = { account, generation: sessions.current };
    const outcome = runCourseDownload(deps, session, 'c1', withProgress ? (figure) => figures.push(figure) : undefined);
    return { outcome: await outcome.catch((error: Error) => error), figures };
  }
  return {
    store,
    caches,
    // Ends the session the download started in.
    endSession: () => (sessions.current += 1),
    media,
    mediaRequests,
    progress,
    warnings,
    download,
    serve(next: BundleShape) {
      payload = async () => structuredClone(next);
    },
  };
}

async function contents(store: LocalStore) {
  return {
    courses: await store.courses.toArray(),
    lessons: await store.lessons.toArray(),
    questions: await store.questions.toArray(),
    answers: await store.answers.toArray(),
  };
}

describe('download figures', () => {
  it.each([
    [0, [5, 30, 60, 100]],
    [1, [5, 30, 60, 95, 100]],
    [2, [5, 30, 60, 78, 95, 100]],
    [3, [5, 30, 60, 72, 83, 95, 100]],
  ])('with %i media files the figures are %j', async (count, figures) => {
    const { download } = setUp({ payload: async () => bundleWithMedia(mediaFiles(count)) });
    expect((await download()).figures).toEqual(figures);
  });

  it('with 70 files the 47th reports 83 and the figures never go down', async () => {
    const { download } = setUp({ payload: async () => bundleWithMedia(mediaFiles(70)) });
    const { figures } = await download();
    expect(figures).toHaveLength(74);
    expect(figures[3 + 46]).toBe(83);
    expect(figures.slice(-2)).toEqual([95, 100]);
    expect(figures).toEqual([...figures].sort((a, b) => a - b));
  });

  it('a file of known length moves the figure within its share as its bytes arrive; the page-wide entry ends done', async () => {
    // The first file arrives in four pieces with its length announced, the second in one.
    const quarters = (url: string) => {
      const parts = url.endsWith('file-0.png') ? ['aa', 'bb', 'cc', 'dd'] : ['x'];
      const body = new ReadableStream<Uint8Array>({
        start(controller) {
          for (const part of parts) controller.enqueue(new TextEncoder().encode(part));
          controller.close();
        },
      });
      return new Response(body, { headers: { 'Content-Type': 'image/png', 'Content-Length': String(parts.join('').length) } });
    };
    const { download, progress } = setUp({ payload: async () => bundleWithMedia(mediaFiles(2)), media: quarters });
    const seen: Array<number | undefined> = [];
    progress.subscribe(() => seen.push(progress.read('c1')?.figure));
    const { figures, outcome } = await download();
    expect(outcome).toEqual({ failedMedia: [], mediaCount: 2 });
    expect(figures).toEqual([5, 30, 60, 64, 69, 73, 78, 95, 100]);
    expect(seen).toEqual([...seen].sort((a, b) => (a ?? 0) - (b ?? 0)));
    expect(progress.read('c1')).toEqual({ figure: 100, state: 'done', file: null });
  });

  it('a download that fails leaves its entry failed at the last figure', async () => {
    const { download, progress } = setUp({ payload: async () => Promise.reject(new Error('Network Error')) });
    expect((await download()).figures).toEqual([5]);
    expect(progress.read('c1')).toEqual({ figure: 5, state: 'failed', file: null });
  });

  it.each([
    [46, 70, 83],
    [0, 100, 60],
    [99, 100, 95],
    [0, 2, 78],
    [0, 0, 95],
  ])('file %i of %i reports %i', (index, count, figure) => {
    expect(mediaFigure(index, count)).toBe(figure);
  });
});

describe('what a download stores', () => {
  it('stores the course with its first download time, lessons with resolved media and their own time, questions and answers', async () => {
    const { store, download } = setUp({
      payload: async () =>
        bundle({
          lessons: [
            { id: 'l1', courseId: 'c1', order: 1, title: 'One', mediaUrls: ['/uploads/a.mp4', '', 'HTTPS://cdn.test/b.png', 'uploads/c.pdf'], note: 'kept' },
            { id: 'l2', courseId: 'c1', order: 2, title: 'Two' },
            { id: 'l3', courseId: 'c1', order: 3, title: 'Three', mediaUrls: null },
          ],
          questions: [
            { id: 'q1', courseId: 'c1', lessonId: 'l1', assessmentId: 'c1', text: 'Why?', mediaUrl: '' },
            { id: 'q2', courseId: 'c1', lessonId: null, assessmentId: 7, text: 'How?', mediaUrl: 'uploads/q.png' },
          ],
          answers: [
            { id: 'a1', questionId: 'q1', text: 'Because', isCorrect: true },
            { id: 'a2', questionId: 'q2', text: 'So', isCorrect: false },
          ],
        }),
    });
    await download();
    const stored = await contents(store);
    // The clock ticks once per read: the account's download row first, then each lesson as it
    // is prepared. Which account downloaded the course is not in the course row.
    expect(stored.courses).toEqual([{ id: 'c1', title: 'Cells', grade: 7, subject: 'Biology', extra: { kept: true } }]);
    // Four files of 3 bytes, the other origin's included.
    expect(await store.downloads.toArray()).toEqual([downloadRow('c1', { downloadedAt: T0 + 1, mediaBytes: 12, unsavedMedia: [] })]);
    expect(stored.lessons).toEqual([
      { id: 'l1', courseId: 'c1', order: 1, title: 'One', note: 'kept', downloadedAt: T0 + 2, mediaUrls: [`${O}/uploads/a.mp4`, '', 'HTTPS://cdn.test/b.png', `${O}/uploads/c.pdf`] },
      { id: 'l2', courseId: 'c1', order: 2, title: 'Two', mediaUrls: [], downloadedAt: T0 + 3 },
      { id: 'l3', courseId: 'c1', order: 3, title: 'Three', mediaUrls: [], downloadedAt: T0 + 4 },
    ]);
    expect(stored.questions).toEqual([
      { id: 'q1', courseId: 'c1', lessonId: 'l1', assessmentId: 'c1', text: 'Why?' },
      // References are text like every id; a null one is absent.
      { id: 'q2', courseId: 'c1', assessmentId: '7', text: 'How?', mediaUrl: `${O}/uploads/q.png` },
    ]);
    expect(stored.answers).toEqual([
      { id: 'a1', questionId: 'q1', text: 'Because', isCorrect: true },
      { id: 'a2', questionId: 'q2', text: 'So', isCorrect: false },
    ]);
  });

  it('a second download keeps the first download time, gives lessons a new one, and makes the course\'s content what the server now sends', async () => {
    const { store, download, serve, media } = setUp({
      payload: async () =>
        bundle({
          lessons: [
            { id: 'l1', courseId: 'c1', order: 1, title: 'One', mediaUrls: ['/uploads/a.mp4'] },
            { id: 'l2', courseId: 'c1', order: 2, title: 'Two', mediaUrls: ['/uploads/b.png'] },
          ],
          questions: [
            { id: 'q1', courseId: 'c1', lessonId: 'l1', text: 'Why?' },
            { id: 'q2', courseId: 'c1', lessonId: 'l2', text: 'How?' },
          ],
          answers: [
            { id: 'a1', questionId: 'q1', text: 'Because', isCorrect: true },
            { id: 'a2', questionId: 'q1', text: 'No idea', isCorrect: false },
            { id: 'a3', questionId: 'q2', text: 'So', isCorrect: true },
          ],
        }),
    });
    // Another course's content, and what the student made, must not be touched.
    await store.lessons.put(lesson('x1', 'c2', 1));
    await store.questions.put({ id: 'xq', courseId: 'c2', text: 'Other' });
    await store.answers.put(answer('xa', 'xq', true));
    await download();
    await store.progress.put(progressRow('c1', 'l2'));
    await store.assessments.put(assessmentRow('c1', { answers: [{ questionId: 'q2', answerId: 'a3', correct: true }] }));
    const first = await contents(store);

    serve(
      bundle({
        course: { id: 'c1', title: 'Cells, revised', grade: 8, subject: 'Biology' },
        lessons: [{ id: 'l1', courseId: 'c1', order: 1, title: 'One again' }],
        questions: [{ id: 'q1', courseId: 'c1', lessonId: 'l1', text: 'Why?' }],
        answers: [{ id: 'a1', questionId: 'q1', text: 'Because', isCorrect: true }],
      }),
    );
    await download();
    const second = await contents(store);
    expect(second.courses).toEqual([{ id: 'c1', title: 'Cells, revised', grade: 8, subject: 'Biology' }]);
    // The revised course names no file.
    expect(await store.downloads.toArray()).toEqual([downloadRow('c1', { downloadedAt: T0 + 1, mediaBytes: 0, unsavedMedia: [] })]);
    expect(second.lessons.map((row) => [row.id, row.title])).toEqual([
      ['l1', 'One again'],
      ['x1', 'Lesson x1'],
    ]);
    expect(second.lessons[0]!.downloadedAt).toBeGreaterThan(first.lessons[0]!.downloadedAt);
    expect(second.questions.map((row) => row.id)).toEqual(['q1', 'xq']);
    expect(second.answers.map((row) => row.id)).toEqual(['a1', 'xa']);
    expect(await store.progress.toArray()).toHaveLength(1);
    expect(await store.assessments.toArray()).toHaveLength(1);
    // Files no longer named stay held until the course's download is removed.
    expect(await media.isHeld(`${O}/uploads/b.png`)).toBe(true);
  });

  it('a re-download\'s change set makes a live query of the course\'s lessons drop the removed one', async () => {
    const { store, download, serve } = setUp();
    await download();
    const seen: string[][] = [];
    const live = startLiveQuery(store, (reader) => reader.lessons.where('courseId').equals('c1').toArray(), {
      next: (rows) => seen.push(rows.map((row) => row.id)),
      error: (error) => seen.push([`failed: ${error.message}`]),
    });
    await vi.waitFor(() => expect(seen).toEqual([['l1', 'l2']]));
    // Only deletes reach the lessons table this time.
    serve(bundle({ lessons: [] }));
    await download();
    await vi.waitFor(() => expect(seen.at(-1)).toEqual([]));
    live.stop();
  });

  it('a course the account was listed before gets its download time now and stays listed', async () => {
    const { store, download } = setUp();
    await store.courses.put({ id: 'c1', title: 'Listed' });
    await store.downloads.put(downloadRow('c1', { downloadedAt: undefined, listed: 1 }));
    await download();
    expect(await store.downloads.toArray()).toEqual([downloadRow('c1', { downloadedAt: T0 + 1, listed: 1, mediaBytes: 3, unsavedMedia: [] })]);
  });

  it('a second account downloading a course the first holds asks for the course but for no media file', async () => {
    const first = setUp({ payload: async () => bundleWithMedia(mediaFiles(3)) });
    await first.download();
    expect(first.mediaRequests).toHaveLength(3);
    const second = setUp({ payload: async () => bundleWithMedia(mediaFiles(3)), shared: { store: first.store, caches: first.caches } });
    const { outcome } = await second.download(true, 'student-2');
    expect(outcome).toMatchObject({ failedMedia: [], mediaCount: 3 });
    expect(second.mediaRequests).toEqual([]);
    expect((await first.store.downloads.toArray()).map((row) => row.key)).toEqual([
      [ACCOUNT, 'c1'],
      ['student-2', 'c1'],
    ]);
  });

  it('a session that ends during the media files stores no further file and fails', async () => {
    const files = mediaFiles(4);
    let fetched = 0;
    const setup = setUp({
      payload: async () => bundleWithMedia(files),
      media: () => {
        fetched += 1;
        if (fetched === 2) setup.endSession();
        return new Response(new Uint8Array([1]), { headers: { 'Content-Type': 'image/png' } });
      },
    });
    const { outcome } = await setup.download();
    expect(outcome).toMatchObject({ name: 'SessionEndedError' });
    expect(setup.mediaRequests).toHaveLength(2);
    expect(await setup.store.media.toArray()).toHaveLength(2);
  });

  it('a session that ends while the bundle is on its way stores nothing of it', async () => {
    const setup = setUp({
      payload: async () => {
        setup.endSession();
        return bundle();
      },
    });
    const { outcome } = await setup.download();
    expect(outcome).toMatchObject({ name: 'SessionEndedError' });
    const stored = await contents(setup.store);
    expect([stored.courses, stored.lessons, await setup.store.downloads.toArray()]).toEqual([[], [], []]);
  });

  it('runs the same steps without a progress callback', async () => {
    const { store, mediaRequests, download } = setUp();
    const { figures, outcome } = await download(false);
    expect(figures).toEqual([]);
    expect(outcome).toEqual({ failedMedia: [], mediaCount: 1 });
    expect(await store.courses.get('c1')).toBeDefined();
    expect(mediaRequests).toEqual([`${O}/uploads/a.mp4`]);
  });
});

describe('a download that fails', () => {
  const stored = bundle();
  it.each([
    ['no connection', async () => Promise.reject(ApiError.network()), 'Network Error', [5]],
    ['a server error', async () => Promise.reject(ApiError.status(500)), 'Request failed with status code 500', [5]],
    ['a course without id', async () => bundle({ course: { id: null, title: 'Cells' } }), 'it has no usable id', [5, 30]],
    ['a course without title', async () => bundle({ course: { id: 'c1' } }), 'it has no title', [5, 30]],
    ['no answers list', async () => ({ course: stored.course, lessons: [], questions: [] }), 'has no "answers" list', [5, 30]],
    ['a sign-in page instead of a bundle', async () => '<html>Sign in</html>', 'is not an object', [5, 30]],
  ])('%s fails the download and leaves the store as it was', async (_case, payload, message, figures) => {
    const { store, mediaRequests, download, serve } = setUp();
    // An earlier download, with a different title, must survive untouched.
    serve(bundle({ course: { id: 'c1', title: 'Before', grade: 7, subject: 'Biology' } }));
    await download();
    const before = await contents(store);
    mediaRequests.length = 0;
    const failing = setUpWith(store, payload);
    const { outcome, figures: seen } = await failing.download();
    expect((outcome as Error).message).toContain(message);
    expect(seen).toEqual(figures);
    expect(await contents(store)).toEqual(before);
    expect(failing.mediaRequests).toEqual([]);
  });

  // A second downloader on the same store, fetching the given payload.
  function setUpWith(store: LocalStore, payload: () => Promise<unknown>) {
    const mediaRequests: string[] = [];
    const deps: CourseDownloadDependencies = {
      store,
      fetchBundle: payload,
      resolveMediaUrl: (u) => u,
      cacheMedia: async (u) => void mediaRequests.push(u),
      warn: () => {},
      now: () => T0,
      isCurrentSession: () => true,
    };
    return {
      mediaRequests,
      async download() {
        const figures: number[] = [];
        const outcome = await runCourseDownload(deps, { account: ACCOUNT, generation: 1 }, 'c1', (figure) => figures.push(figure)).catch((error: Error) => error);
        return { outcome, figures };
      },
    };
  }
});

describe('media files of a download', () => {
  afterEach(() => vi.restoreAllMocks());

  it('the media list keeps the server values in order, once each; a relative and an absolute name of one file stand twice', () => {
    const list = bundleMediaList({
      lessons: [
        { id: 'l1', courseId: 'c1', order: 1, title: '', mediaUrls: ['/uploads/a.mp4', 'uploads/b.pdf', '/uploads/a.mp4'] },
        { id: 'l2', courseId: 'c1', order: 2, title: '' },
        { id: 'l3', courseId: 'c1', order: 3, title: '', mediaUrls: ['', `${O}/uploads/a.mp4`, 'uploads/b.pdf'] },
      ],
      questions: [
        { id: 'q1', courseId: 'c1', text: '', mediaUrl: '/uploads/a.mp4' },
        { id: 'q2', courseId: 'c1', text: '', mediaUrl: '' },
        { id: 'q3', courseId: 'c1', text: '', mediaUrl: 'uploads/q.png' },
      ],
    });
    expect(list).toEqual(['/uploads/a.mp4', 'uploads/b.pdf', '', `${O}/uploads/a.mp4`, 'uploads/q.png']);
  });

  it('one file named three ways is fetched once, and every entry advances the figure', async () => {
    const { mediaRequests, download } = setUp({
      payload: async () =>
        bundle({
          lessons: [
            { id: 'l1', courseId: 'c1', order: 1, title: 'One', mediaUrls: ['/uploads/a.mp4'] },
            { id: 'l2', courseId: 'c1', order: 2, title: 'Two', mediaUrls: ['/uploads/a.mp4', `${O}/uploads/a.mp4`] },
          ],
          questions: [{ id: 'q1', courseId: 'c1', text: 'Why?', mediaUrl: '/uploads/a.mp4' }],
        }),
    });
    const { figures } = await download();
    expect(mediaRequests).toEqual([`${O}/uploads/a.mp4`]);
    expect(figures).toEqual([5, 30, 60, 78, 95, 100]);
  });

  it('failed files are logged with the path as sent, the download completes, and the next download fetches only what is missing', async () => {
    const failing = new Set([`${O}/uploads/missing.pdf`, `${O}/uploads/login.png`]);
    const { store, media, mediaRequests, warnings, download } = setUp({
      payload: async () => bundleWithMedia(['uploads/missing.pdf', '/uploads/ok.mp4', '', '/uploads/login.png']),
      media: (url) => {
        if (url.endsWith('missing.pdf') && failing.has(url)) return new Response('', { status: 404 });
        if (url.endsWith('login.png') && failing.has(url)) return new Response('<html>', { headers: { 'Content-Type': 'text/html' } });
        return new Response(new Uint8Array([7]), { headers: { 'Content-Type': 'application/octet-stream' } });
      },
    });
    const first = await download();
    expect(first.figures.at(-1)).toBe(100);
    expect(first.outcome).toEqual({ failedMedia: ['uploads/missing.pdf', '', '/uploads/login.png'], mediaCount: 4 });
    expect(warnings).toEqual(['Could not cache media: uploads/missing.pdf', 'Could not cache media: ', 'Could not cache media: /uploads/login.png']);
    // Counted from every file the course names, and from the account's row alone.
    expect(await countUnsavedMedia(store, (url) => media.isHeld(url), 'c1')).toBe(2);
    expect((await store.downloads.get([ACCOUNT, 'c1']))?.unsavedMedia).toEqual([`${O}/uploads/missing.pdf`, `${O}/uploads/login.png`]);
    expect(await countUnsavedMedia(store, (url) => media.isHeld(url), 'c1', ACCOUNT)).toBe(2);
    // Another account's download that holds them clears this account's line too.
    failing.clear();
    mediaRequests.length = 0;
    await download(true, 'student-2');
    expect(mediaRequests).toEqual([`${O}/uploads/missing.pdf`, `${O}/uploads/login.png`]);
    expect(await countUnsavedMedia(store, (url) => media.isHeld(url), 'c1')).toBe(0);
    expect(await countUnsavedMedia(store, (url) => media.isHeld(url), 'c1', ACCOUNT)).toBe(0);
  });

  it('a download keeps the size of its held files on its row, each file once, and the course page reads it from there', async () => {
    const sizes: Record<string, number> = { [`${O}/uploads/a.mp4`]: 5, [`${O}/uploads/b.png`]: 7 };
    let failB = true;
    const { store, download } = setUp({
      payload: async () => bundleWithMedia(['/uploads/a.mp4', `${O}/uploads/a.mp4`, '/uploads/b.png']),
      media: (url) => (failB && url.endsWith('b.png') ? new Response('', { status: 404 }) : new Response(new Uint8Array(sizes[url] ?? 1))),
    });
    await download();
    expect((await store.downloads.get([ACCOUNT, 'c1']))?.mediaBytes).toBe(5);
    failB = false;
    await download();
    expect((await store.downloads.get([ACCOUNT, 'c1']))?.mediaBytes).toBe(5 + 7);
    // The page takes the kept figure, not a count of the records: a stored file changed
    // behind the row's back does not show until the next download.
    await store.media.put({ url: `${O}/uploads/b.png`, blob: new Blob([new Uint8Array(100)]), cachedAt: T0, mimeType: '' });
    expect(await downloadedCourseBytes(store, ACCOUNT, 'c1')).toBe(5 + 7);
    // A download from before rows kept their size is counted from the stored records.
    const { mediaBytes: _kept, ...older } = (await store.downloads.get([ACCOUNT, 'c1']))!;
    await store.downloads.put(older);
    expect(await downloadedCourseBytes(store, ACCOUNT, 'c1')).toBe(5 + 100);
  });

  it('the course page line counts unsaved files', () => {
    expect([0, 1, 3].map(unsavedMediaText)).toEqual([
      null,
      '1 file could not be saved for offline use. Re-sync to try again.',
      '3 files could not be saved for offline use. Re-sync to try again.',
    ]);
  });
});

describe('a large course', () => {
  // The demo server's generated course: 300 lessons, 1,200 questions, 4,800 choices, several
  // chunks of puts per table.
  const big = () => bundleOf(bigCourse(300), O) as unknown as BundleShape;

  it('is stored complete and can be read by course and by question after the download', async () => {
    const { store, download } = setUp({ payload: async () => big() });
    const { outcome, figures } = await download();
    expect(outcome).toEqual({ failedMedia: [], mediaCount: 0 });
    expect(figures).toEqual([5, 30, 60, 100]);
    const sent = big();
    const lessons = await store.lessons.where('courseId').equals(BIG_COURSE_ID).sortBy('order');
    expect(lessons.map((lesson) => lesson.id)).toEqual(sent.lessons.map((lesson) => lesson.id));
    const questions = await store.questions.where('courseId').equals(BIG_COURSE_ID).toArray();
    expect(questions).toHaveLength(1_200);
    const answers = await store.answers.where('questionId').anyOf(questions.map((question) => question.id)).toArray();
    expect(answers).toHaveLength(4_800);
    expect(await store.answers.where('questionId').equals(sent.questions[777]!.id as string).toArray()).toEqual(
      sent.answers.filter((answer) => answer.questionId === sent.questions[777]!.id),
    );
  });

  it('a re-download removes what the server dropped but not a choice of another course filed among its questions', async () => {
    const { store, download, serve } = setUp({ payload: async () => big() });
    // Another course's question whose id sorts between this course's question ids.
    await store.questions.put({ id: `${BIG_COURSE_ID}-150-q2x`, courseId: 'other', text: 'Elsewhere' });
    await store.answers.put(answer('elsewhere-a', `${BIG_COURSE_ID}-150-q2x`, true));
    await download();
    const smaller = big();
    const dropped = smaller.questions.splice(10, 1)[0]!;
    smaller.answers = smaller.answers.filter((answer) => answer.questionId !== dropped.id || String(answer.id).endsWith('-a'));
    serve(smaller);
    await download();
    expect(await store.questions.get(dropped.id as string)).toBeUndefined();
    expect(await store.answers.where('questionId').equals(dropped.id as string).toArray()).toEqual([]);
    expect(await store.answers.get('elsewhere-a')).toEqual(answer('elsewhere-a', `${BIG_COURSE_ID}-150-q2x`, true));
    expect((await store.answers.toArray()).length).toBe(4_800 - 4 + 1);
  });
});
