// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LocalStoreContext } from '../../data/store/page-store';
import { QueryCache } from '../../data/query/query-cache';
import { QueryCacheProvider } from '../../data/query/query-cache-provider';
import { fetchCourses } from '../../data/server/server-calls';
import { ACCOUNT, freshStore, progressRow } from '../../../tests/unit-support/store-fixtures';
import { quietPage } from '../../../tests/unit-support/quiet-page';
import { CourseListView } from './CourseListView';
import { AccountContext } from '../../data/session/account-context';

vi.mock('../../data/server/server-calls', () => ({ fetchCourses: vi.fn() }));

afterEach(cleanup);

function bars(): Record<string, string | null> {
  const shown: Record<string, string | null> = {};
  for (const card of document.querySelectorAll('a.course-card')) {
    shown[card.querySelector('h3')!.textContent!] = card.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow') ?? null;
  }
  return shown;
}

describe('CourseListView', () => {
  it('follows the progress rows as they are added, without asking the server again', async () => {
    vi.mocked(fetchCourses).mockResolvedValue([
      { id: '7', title: 'Fractions' },
      { id: '12', title: 'Cells' },
    ]);
    const { store } = freshStore();
    await store.progress.put(progressRow('12', 'l1', { completionPercent: 50 }));
    render(
      <LocalStoreContext.Provider value={store}>
      <AccountContext.Provider value={ACCOUNT}>
        <QueryCacheProvider cache={new QueryCache(quietPage)}>
          <CourseListView />
        </QueryCacheProvider>
      </AccountContext.Provider>
      </LocalStoreContext.Provider>,
    );

    await screen.findByText('Available Courses');
    await waitFor(() => expect(bars()).toEqual({ Fractions: null, Cells: '50' }));

    await store.progress.put(progressRow('7', 'l1'));
    await waitFor(() => expect(bars()).toEqual({ Fractions: '100', Cells: '50' }));
    await store.progress.put(progressRow('12', 'l2'));
    await waitFor(() => expect(bars()).toEqual({ Fractions: '100', Cells: '75' }));
    expect(fetchCourses).toHaveBeenCalledOnce();
  });
});
