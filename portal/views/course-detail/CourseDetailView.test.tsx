// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CourseDownloadOutcome, DownloadProgress } from '../../data/download/course-downloader';
import { DownloadProgressModel } from '../../data/download/download-progress';
import { DownloadProgressContext, DownloadProgressStore } from '../../data/download/download-progress-store';
import { MediaCache } from '../../data/media/media-cache';
import { MediaCacheContext } from '../../data/media/media-cache-context';
import { QueryCache } from '../../data/query/query-cache';
import { QueryCacheProvider } from '../../data/query/query-cache-provider';
import type { LocalStore } from '../../data/store/local-store';
import { LocalStoreContext } from '../../data/store/page-store';
import { SyncStatusContext, SyncStatusStore, type SyncStatusRecord } from '../../data/sync/sync-status-store';
import { ACCOUNT, putDownloaded, course, freshStore, lesson, progressRow } from '../../../tests/unit-support/store-fixtures';
import { FakeCacheStorage } from '../../../tests/unit-support/fake-response-cache';
import { quietPage } from '../../../tests/unit-support/quiet-page';
import { CourseDetailView } from './CourseDetailView';
import { AccountContext } from '../../data/session/account-context';

const O = 'https://cms.example.test';

afterEach(cleanup);

function setOnline(online: boolean) {
  Object.defineProperty(window.navigator, 'onLine', { configurable: true, get: () => online });
  act(() => {
    window.dispatchEvent(new Event(online ? 'online' : 'offline'));
  });
}

// The page-wide download progress of each test's page.
let progressStore = new DownloadProgressStore();
beforeEach(() => {
  progressStore = new DownloadProgressStore();
});

// A download the test finishes by hand, moving its progress as it is told, as the real one
// does: through the progress model into the page-wide store.
function controlledDownload() {
  let model = new DownloadProgressModel({});
  let settle: { resolve: (outcome: CourseDownloadOutcome) => void; reject: (error: Error) => void } | undefined;
  const calls: string[] = [];
  return {
    calls,
    download: (courseId: string, onProgress?: DownloadProgress) => {
      calls.push(courseId);
      const publish = progressStore.begin(courseId);
      const own = (model = new DownloadProgressModel({ figure: onProgress, record: publish }));
      // Its end is told to the page-wide progress first, as the real download's is.
      const end = (state: 'done' | 'failed') => publish({ ...own.read(), state, file: null });
      return new Promise<CourseDownloadOutcome>(
        (resolve, reject) =>
          (settle = {
            resolve: (outcome) => {
              end('done');
              resolve(outcome);
            },
            reject: (error) => {
              end('failed');
              reject(error);
            },
          }),
      );
    },
    report: (figure: number) => act(() => model.milestone(figure)),
    move: (step: (model: DownloadProgressModel) => void) => act(() => step(model)),
    settle: () => settle!,
  };
}

function renderPage(store: LocalStore, courseId: string, download = controlledDownload().download, status = new SyncStatusStore()) {
  const caches = new FakeCacheStorage();
  const media = new MediaCache({ baseUrl: `${O}/documents/api`, store, caches: () => caches.asCacheStorage(), fetch: async () => new Response('x') });
  render(
    <LocalStoreContext.Provider value={store}>
      <AccountContext.Provider value={ACCOUNT}>
      <MediaCacheContext.Provider value={media}>
        <SyncStatusContext.Provider value={status}>
          <DownloadProgressContext.Provider value={progressStore}>
            <QueryCacheProvider cache={new QueryCache(quietPage)}>
              <CourseDetailView courseId={courseId} download={download} />
            </QueryCacheProvider>
          </DownloadProgressContext.Provider>
        </SyncStatusContext.Provider>
      </MediaCacheContext.Provider>
    </AccountContext.Provider>
      </LocalStoreContext.Provider>,
  );
  return { status, media, caches };
}

function bar(label: string): string | null {
  return screen.queryByRole('progressbar', { name: label })?.getAttribute('aria-valuenow') ?? null;
}

function rows(): string[] {
  return [...document.querySelectorAll('a.lesson-row')].map(
    (row) => `${row.textContent}${row.querySelector('[aria-label="Completed"]') ? ' ✓' : ''} -> ${row.getAttribute('href')}`,
  );
}

beforeEach(() => setOnline(true));

describe('CourseDetailView, not downloaded', () => {
  it('without a course record shows "Course", a bare " · " line and the download, which goes offline and back', async () => {
    const { store } = freshStore();
    renderPage(store, 'missing');
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Course');
    expect(document.querySelector('.course-detail__meta')?.textContent).toBe(' \u00b7 ');
    const button = await screen.findByRole('button', { name: 'Download Course' });
    expect((button as HTMLButtonElement).disabled).toBe(false);
    setOnline(false);
    expect((screen.getByRole('button', { name: 'Go online to download' }) as HTMLButtonElement).disabled).toBe(true);
    setOnline(true);
    expect((screen.getByRole('button', { name: 'Download Course' }) as HTMLButtonElement).disabled).toBe(false);
    expect(screen.queryByRole('link', { name: 'Start Assessment' })).toBeNull();
    expect(bar('Overall progress')).toBeNull();
    expect(screen.queryByText('No lessons found for this course.')).toBeNull();
  });

  it('a listed course shows its title, grade and subject, and lessons stored before any download', async () => {
    const { store } = freshStore();
    await store.courses.put(course('7', { title: 'Fractions', grade: 5, subject: 'Maths' }));
    await store.lessons.bulkPut([lesson('l1', '7', 1)]);
    renderPage(store, '7');
    await screen.findByRole('heading', { name: 'Fractions' });
    expect(document.querySelector('.course-detail__meta')?.textContent).toBe('5 \u00b7 Maths');
    await waitFor(() => expect(rows()).toEqual(['#1Lesson l1 -> /courses/7/lessons/l1']));
  });
});

describe('the download action', () => {
  it('runs with its figures, sets the sync status, keeps the bar at 100 until both lists are read again, then shows the downloaded course', async () => {
    const { store } = freshStore();
    await store.courses.put(course('c 1', { title: 'Cells' }));
    const control = controlledDownload();
    const status = new SyncStatusStore();
    const seen: SyncStatusRecord[] = [];
    let barAtSuccess: string | null = null;
    status.subscribe((record) => {
      seen.push(record);
      if (record.status === 'success') barAtSuccess = bar('Downloading\u2026');
    });
    renderPage(store, 'c 1', control.download, status);
    fireEvent.click(await screen.findByRole('button', { name: 'Download Course' }));

    expect(control.calls).toEqual(['c 1']);
    await waitFor(() => expect(bar('Downloading\u2026')).toBe('0'));
    expect((screen.getByRole('button', { name: 'Download Course' }) as HTMLButtonElement).disabled).toBe(true);
    expect(status.read()).toEqual({ status: 'syncing', downloadProgress: 0, error: null });
    for (const figure of [5, 30, 60, 100]) control.report(figure);
    await waitFor(() => expect(bar('Downloading\u2026')).toBe('100'));
    expect(status.read().downloadProgress).toBe(100);

    // What the download stored; the page only sees it once it reads again.
    await putDownloaded(store, course('c 1', { title: 'Cells', downloadedAt: 1 }));
    await store.lessons.bulkPut([lesson('b', 'c 1', 2), lesson('a', 'c 1', 2), lesson('z', 'c 1', 1)]);
    await act(async () => control.settle().resolve({ failedMedia: [], mediaCount: 0 }));
    expect(status.read().status).toBe('success');
    expect(barAtSuccess).toBe('100');

    await screen.findByRole('button', { name: 'Re-sync' });
    await waitFor(() => expect(bar('Downloading\u2026')).toBeNull());
    expect(rows()).toEqual([
      '#1Lesson z -> /courses/c%201/lessons/z',
      '#2Lesson a -> /courses/c%201/lessons/a',
      '#2Lesson b -> /courses/c%201/lessons/b',
    ]);
    expect(screen.getByRole('link', { name: 'Start Assessment' }).getAttribute('href')).toBe('/courses/c%201/assessment');
    expect(seen.map((record) => record.status)).toEqual(['syncing', 'syncing', 'syncing', 'syncing', 'syncing', 'syncing', 'success']);
    expect(seen[1]!.error).toBeNull();
  });

  it('the bar moves within a media file by its bytes, and the sync status keeps the reported figures', async () => {
    const { store } = freshStore();
    const control = controlledDownload();
    const status = new SyncStatusStore();
    renderPage(store, 'c1', control.download, status);
    fireEvent.click(await screen.findByRole('button', { name: 'Download Course' }));
    for (const figure of [5, 30, 60]) control.report(figure);
    control.move((model) => model.startFile(0, 2));
    control.move((model) => model.fileBytes(100 * 1_048_576, 200 * 1_048_576));
    // Half of the first of two files: 60 + (0.5 / 2) * 35 = 68.75.
    await waitFor(() => expect(bar('Downloading\u2026')).toBe('69'));
    expect(status.read().downloadProgress).toBe(69);
    control.move((model) => model.fileDone(0, 2));
    await waitFor(() => expect(bar('Downloading\u2026')).toBe('78'));
    await act(async () => control.settle().resolve({ failedMedia: [], mediaCount: 2 }));
    await waitFor(() => expect(bar('Downloading\u2026')).toBeNull());
  });

  it('a failed download leaves its message in the sync status and makes the button usable again', async () => {
    const { store } = freshStore();
    const control = controlledDownload();
    const status = new SyncStatusStore();
    status.setError('an older failure');
    renderPage(store, 'c1', control.download, status);
    fireEvent.click(await screen.findByRole('button', { name: 'Download Course' }));
    expect(status.read().error).toBeNull();
    control.report(5);
    await act(async () => control.settle().reject(new Error('Network Error')));
    await waitFor(() => expect(bar('Downloading\u2026')).toBeNull());
    expect(status.read()).toEqual({ status: 'error', downloadProgress: 5, error: 'Network Error' });
    expect((screen.getByRole('button', { name: 'Download Course' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('going offline during a download keeps the button disabled after it ends; the download is not cancelled', async () => {
    const { store } = freshStore();
    const control = controlledDownload();
    const status = new SyncStatusStore();
    renderPage(store, 'c1', control.download, status);
    fireEvent.click(await screen.findByRole('button', { name: 'Download Course' }));
    setOnline(false);
    const button = screen.getByRole('button', { name: 'Go online to download' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    fireEvent.click(button);
    expect(control.calls).toHaveLength(1);
    await act(async () => control.settle().resolve({ failedMedia: [], mediaCount: 0 }));
    await waitFor(() => expect(bar('Downloading\u2026')).toBeNull());
    expect(status.read().status).toBe('success');
    expect((screen.getByRole('button', { name: 'Go online to download' }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('a course of many lessons', () => {
  it('reads its first hundred lessons before the whole list, then shows every lesson and the bar', async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('big', { downloadedAt: 5 }));
    // Downloaded by this build, which keeps the download's file figures on its row.
    await store.downloads.put({ key: [ACCOUNT, 'big'], owner: ACCOUNT, courseId: 'big', downloadedAt: 5, listed: 1, mediaBytes: 0, unsavedMedia: [] });
    await store.lessons.bulkPut(Array.from({ length: 150 }, (_, index) => lesson(`l${index}`, 'big', 150 - index)));
    const reads: string[] = [];
    const first = store.lessons.recordsBetween.bind(store.lessons);
    const where = store.lessons.where.bind(store.lessons);
    vi.spyOn(store.lessons, 'recordsBetween').mockImplementation(async (...args) => {
      reads.push('first lessons started');
      const found = await first(...args);
      reads.push(`first lessons read: ${found.length}`);
      return found;
    });
    vi.spyOn(store.lessons, 'where').mockImplementation((field) => {
      if (field === 'courseId') reads.push('whole list started');
      return where(field);
    });
    renderPage(store, 'big');
    await waitFor(() => expect(rows()).toHaveLength(150));
    expect(reads).toEqual(['first lessons started', 'first lessons read: 100', 'whole list started']);
    expect(rows()[0]).toBe('#1Lesson l149 -> /courses/big/lessons/l149');
    await waitFor(() => expect(bar('Overall progress')).toBe('0'));
  });

  it("keeps the bar's room while the whole list is read, so the buttons below do not move when it comes", async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('big', { downloadedAt: 5 }));
    await store.lessons.bulkPut(Array.from({ length: 150 }, (_, index) => lesson(`l${index}`, 'big', index + 1)));
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const where = store.lessons.where.bind(store.lessons);
    vi.spyOn(store.lessons, 'where').mockImplementation((field) => {
      const clause = where(field);
      if (field !== 'courseId') return clause;
      const equals = clause.equals.bind(clause);
      clause.equals = (value) => {
        const collection = equals(value);
        const sortBy = collection.sortBy.bind(collection);
        collection.sortBy = async (key) => {
          await held;
          return sortBy(key);
        };
        return collection;
      };
      return clause;
    });
    renderPage(store, 'big');
    await waitFor(() => expect(rows()).toHaveLength(100));
    expect(bar('Overall progress')).toBeNull();
    const room = document.querySelector('.progress-bar--room');
    expect(room?.getAttribute('aria-hidden')).toBe('true');
    // The room stands where the bar will, ahead of the buttons.
    expect(room?.nextElementSibling?.classList.contains('course-detail__actions')).toBe(true);
    release();
    await waitFor(() => expect(bar('Overall progress')).toBe('0'));
    expect(document.querySelector('.progress-bar--room')).toBeNull();
    await waitFor(() => expect(rows()).toHaveLength(150));
  });
});

describe('CourseDetailView, downloaded', () => {
  it('shows completion marks and the overall bar from the live progress rows', async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('c1', { downloadedAt: 5 }));
    await store.lessons.bulkPut([lesson('l1', 'c1', 1), lesson('l2', 'c1', 2), lesson('l3', 'c1', 3)]);
    await store.progress.put(progressRow('c1', 'l2'));
    await store.progress.put(progressRow('c1', 'l3', { completionPercent: 99 }));
    await store.progress.put(progressRow('other', 'l1'));
    renderPage(store, 'c1');
    await waitFor(() => expect(bar('Overall progress')).toBe('33'));
    expect(rows().map((row) => row.split(' -> ')[0])).toEqual(['#1Lesson l1', '#2Lesson l2 ✓', '#3Lesson l3']);
    await act(() => store.progress.put(progressRow('c1', 'l1')).then(() => undefined));
    await waitFor(() => expect(bar('Overall progress')).toBe('67'));
    expect((screen.getByRole('button', { name: 'Re-sync' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('without lessons says so, shows no progress bar and still offers the assessment; Re-sync is disabled offline', async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('c1', { downloadedAt: 5 }));
    // Records of lessons no longer stored make no figure.
    await store.progress.put(progressRow('c1', 'gone'));
    renderPage(store, 'c1');
    await screen.findByText('No lessons found for this course.');
    expect(bar('Overall progress')).toBeNull();
    setOnline(false);
    expect((screen.getByRole('button', { name: 'Re-sync' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('link', { name: 'Start Assessment' })).toBeTruthy();
  });

  it('says how many media files are not on the device until a download holds them', async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('c1', { downloadedAt: 5 }));
    await store.lessons.bulkPut([lesson('l1', 'c1', 1, { mediaUrls: [`${O}/uploads/a.mp4`, `${O}/uploads/b.pdf`, ''] })]);
    await store.questions.bulkPut([{ id: 'q1', courseId: 'c1', text: 'Q', mediaUrl: `${O}/uploads/a.mp4` }]);
    const control = controlledDownload();
    const { media } = renderPage(store, 'c1', control.download);
    await screen.findByText('2 files could not be saved for offline use. Re-sync to try again.');
    await media.cacheMedia(`${O}/uploads/a.mp4`);
    fireEvent.click(screen.getByRole('button', { name: 'Re-sync' }));
    await act(async () => control.settle().resolve({ failedMedia: ['/uploads/b.pdf'], mediaCount: 2 }));
    await screen.findByText('1 file could not be saved for offline use. Re-sync to try again.');
    await media.cacheMedia(`${O}/uploads/b.pdf`);
    fireEvent.click(screen.getByRole('button', { name: 'Re-sync' }));
    await act(async () => control.settle().resolve({ failedMedia: [], mediaCount: 2 }));
    await waitFor(() => expect(screen.queryByText(/could not be saved/)).toBeNull());
  });
});
