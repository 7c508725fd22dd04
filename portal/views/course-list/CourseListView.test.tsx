// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LocalStoreContext } from '../../data/store/page-store';
import type { LocalStore } from '../../data/store/local-store';
import { QueryCache } from '../../data/query/query-cache';
import { QueryCacheProvider } from '../../data/query/query-cache-provider';
import { fetchCourses } from '../../data/server/server-calls';
import { ACCOUNT, downloadRow, freshStore, lesson, progressRow } from '../../../tests/unit-support/store-fixtures';
import { quietPage } from '../../../tests/unit-support/quiet-page';
import { CourseListView } from './CourseListView';
import { AccountContext } from '../../data/session/account-context';

vi.mock('../../data/server/server-calls', () => ({ fetchCourses: vi.fn() }));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function show(store: LocalStore) {
  render(
    <LocalStoreContext.Provider value={store}>
      <AccountContext.Provider value={ACCOUNT}>
        <QueryCacheProvider cache={new QueryCache(quietPage, { retryDelay: 10 })}>
          <CourseListView />
        </QueryCacheProvider>
      </AccountContext.Provider>
    </LocalStoreContext.Provider>,
  );
}

// Per card title: its bar's figure (null for no bar) and whether it carries the badge.
function cards(): Record<string, [string | null, boolean]> {
  const shown: Record<string, [string | null, boolean]> = {};
  for (const card of document.querySelectorAll('a.course-card')) {
    shown[card.querySelector('h3')!.textContent!] = [
      card.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow') ?? null,
      card.querySelector('.course-card__badge') !== null,
    ];
  }
  return shown;
}

describe('CourseListView', () => {
  it('bars follow the progress rows over the stored lessons, badges follow the downloads, without asking the server again', async () => {
    vi.mocked(fetchCourses).mockResolvedValue([
      { id: '7', title: 'Fractions' },
      { id: '12', title: 'Cells' },
    ]);
    const { store } = freshStore();
    await store.lessons.bulkPut([lesson('a', '12', 1), lesson('b', '12', 2), lesson('c', '12', 3), lesson('d', '12', 4)]);
    await store.progress.put(progressRow('12', 'a'));
    // A second record of the same lesson, and the assessment's, move nothing.
    await store.progress.put(progressRow('12', 'a'));
    await store.progress.put(progressRow('12', 'assessment', { score: 80 }));
    await store.downloads.put(downloadRow('12'));
    // Another account's download is not this one's.
    await store.downloads.put(downloadRow('7', { owner: 'student-2' }));
    show(store);

    await screen.findByText('Available Courses');
    // Fractions: records but no stored lessons, so no bar.
    await store.progress.put(progressRow('7', 'x'));
    await waitFor(() => expect(cards()).toEqual({ Fractions: [null, false], Cells: ['25', true] }));

    await store.progress.put(progressRow('12', 'b'));
    await waitFor(() => expect(cards()).toEqual({ Fractions: [null, false], Cells: ['50', true] }));
    // Fractions is downloaded meanwhile: its lessons and the badge show at once.
    await store.lessons.bulkPut([lesson('x', '7', 1), lesson('y', '7', 2)]);
    await store.downloads.put(downloadRow('7'));
    await waitFor(() => expect(cards()).toEqual({ Fractions: ['50', true], Cells: ['50', true] }));
    expect(fetchCourses).toHaveBeenCalledOnce();
  });

  it('online with the server unreachable and nothing stored: says so, and "Try again" asks again', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.mocked(fetchCourses).mockRejectedValue(new Error('Network Error'));
    const { store } = freshStore();
    show(store);
    const tryAgain = await screen.findByRole('button', { name: 'Try again' });
    expect(screen.getByRole('alert').textContent).toContain('The school\'s server could not be reached.');
    expect(screen.queryByText('No courses found.')).toBeNull();
    const asked = vi.mocked(fetchCourses).mock.calls.length;

    vi.mocked(fetchCourses).mockResolvedValue([{ id: '7', title: 'Fractions' }]);
    fireEvent.click(tryAgain);
    await screen.findByText('Available Courses');
    expect(vi.mocked(fetchCourses).mock.calls.length).toBe(asked + 1);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a real empty list keeps the texts for no assigned course', async () => {
    vi.mocked(fetchCourses).mockResolvedValue([]);
    const { store } = freshStore();
    show(store);
    await screen.findByText('No courses found.');
    expect(screen.getByText('Your account has no courses assigned yet.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Try again' })).toBeNull();
  });
});
