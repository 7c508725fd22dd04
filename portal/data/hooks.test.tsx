// @vitest-environment happy-dom
import { act, cleanup, render, screen, waitFor } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, describe, expect, test } from 'vitest';
import { LocalStore } from './store/local-store';
import { LocalStoreContext } from './store/page-store';
import { useProgressTracker } from './progress/progress-tracker';
import { QueryCache } from './query/query-cache';
import { QueryCacheProvider } from './query/query-cache-provider';
import { ACCOUNT, delay, freshStore, progressRow } from '../../tests/unit-support/store-fixtures';
import { quietPage } from '../../tests/unit-support/quiet-page';
import { useQuery } from './query/use-query';
import { AccountContext } from './session/account-context';

afterEach(cleanup);

describe('useQuery', () => {
  function CourseTitle({ id, load, seen }: { id: string; load: (id: string) => Promise<string>; seen: string[] }) {
    const { data, isLoading } = useQuery({ queryKey: ['course', id], queryFn: () => load(id), enabled: id !== '' });
    const shown = isLoading ? 'loading' : (data ?? 'no course');
    seen.push(shown);
    return <p>{shown}</p>;
  }

  test('the first render already shows loading, then the result; a second view gets the stored result at once', async () => {
    const cache = new QueryCache(quietPage);
    const calls: string[] = [];
    const load = async (id: string) => {
      calls.push(id);
      await delay(5);
      return `Title of ${id}`;
    };
    const seen: string[] = [];
    render(
      <QueryCacheProvider cache={cache}>
        <CourseTitle id="c1" load={load} seen={seen} />
      </QueryCacheProvider>,
    );
    expect(seen[0]).toBe('loading');
    await screen.findByText('Title of c1');
    expect(seen).not.toContain('no course');

    const later: string[] = [];
    render(
      <QueryCacheProvider cache={cache}>
        <CourseTitle id="c1" load={load} seen={later} />
      </QueryCacheProvider>,
    );
    expect(later[0]).toBe('Title of c1');
    expect(calls).toEqual(['c1']);
    cache.dispose();
  });

  test('a key change shows the new key; a disabled query neither loads nor runs; refetch reruns', async () => {
    const cache = new QueryCache(quietPage);
    let version = 0;
    const load = async (id: string) => `${id} v${++version}`;
    let refetchNow: () => Promise<void> = async () => undefined;
    let setId: (id: string) => void = () => undefined;
    function Switcher() {
      const [id, changeId] = useState('c1');
      setId = changeId;
      const { data, isLoading, refetch } = useQuery({ queryKey: ['course', id], queryFn: () => load(id), enabled: id !== '' });
      refetchNow = refetch;
      return <p>{isLoading ? 'loading' : (data ?? 'nothing')}</p>;
    }
    render(
      <QueryCacheProvider cache={cache}>
        <Switcher />
      </QueryCacheProvider>,
    );
    await screen.findByText('c1 v1');
    act(() => setId('c2'));
    await screen.findByText('c2 v2');
    act(() => setId(''));
    await screen.findByText('nothing');
    act(() => setId('c2'));
    await screen.findByText('c2 v2');
    await act(() => refetchNow());
    await screen.findByText('c2 v3');
    cache.dispose();
  });

  test('without a provider it says what is missing', () => {
    function Lonely() {
      useQuery({ queryKey: ['x'], queryFn: async () => 1 });
      return null;
    }
    expect(() => render(<Lonely />)).toThrow('useQuery needs a QueryCacheProvider around the view tree');
  });
});

describe('useProgressTracker', () => {
  function Progress({ courseId, onTracker }: { courseId?: string; onTracker?: (record: ReturnType<typeof useProgressTracker>) => void }) {
    const tracker = useProgressTracker(courseId);
    onTracker?.(tracker);
    return <p data-testid="rows">{tracker.progress.map((row) => `${row.id}:${row.lessonId}:${row.synced}`).join(' ') || 'empty'}</p>;
  }

  function renderWith(store: LocalStore, courseId: string | undefined, onTracker?: (tracker: ReturnType<typeof useProgressTracker>) => void) {
    return render(
      <LocalStoreContext.Provider value={store}>
      <AccountContext.Provider value={ACCOUNT}>
        <Progress courseId={courseId} onTracker={onTracker} />
      </AccountContext.Provider>
      </LocalStoreContext.Provider>,
    );
  }

  test('shows the empty list until the first read, then follows recordProgress and sync marks', async () => {
    const { store } = freshStore();
    await store.progress.put(progressRow('c1', 'l1'));
    let tracker!: ReturnType<typeof useProgressTracker>;
    renderWith(store, 'c1', (current) => (tracker = current));
    expect(screen.getByTestId('rows').textContent).toBe('empty');
    await waitFor(() => expect(screen.getByTestId('rows').textContent).toBe('1:l1:0'));

    await act(() => tracker.recordProgress({ ...progressRow('c1', 'l2'), id: 99, synced: 1 } as never));
    await waitFor(() => expect(screen.getByTestId('rows').textContent).toBe('1:l1:0 2:l2:0'));
    await act(async () => {
      await tracker.recordProgress(progressRow('c2', 'other'));
      await store.progress.where('courseId').equals('c1').modify({ synced: 1 });
    });
    await waitFor(() => expect(screen.getByTestId('rows').textContent).toBe('1:l1:1 2:l2:1'));
  });

  test('without a course id, or with the empty text, it lists every row', async () => {
    const { store } = freshStore();
    await store.progress.bulkPut([progressRow('c1', 'a'), progressRow('c2', 'b')]);
    renderWith(store, '');
    await waitFor(() => expect(screen.getByTestId('rows').textContent).toBe('1:a:0 2:b:0'));
    cleanup();
    renderWith(store, undefined);
    await waitFor(() => expect(screen.getByTestId('rows').textContent).toBe('1:a:0 2:b:0'));
  });

  test('a course id change keeps the last list until the new one arrives', async () => {
    const { store } = freshStore();
    await store.progress.bulkPut([progressRow('c1', 'a'), progressRow('c2', 'b')]);
    const { rerender } = renderWith(store, 'c1');
    await waitFor(() => expect(screen.getByTestId('rows').textContent).toBe('1:a:0'));
    const seen: string[] = [];
    rerender(
      <LocalStoreContext.Provider value={store}>
      <AccountContext.Provider value={ACCOUNT}>
        <Progress courseId="c2" onTracker={(tracker) => seen.push(tracker.progress.map((row) => row.lessonId).join())} />
      </AccountContext.Provider>
      </LocalStoreContext.Provider>,
    );
    await waitFor(() => expect(screen.getByTestId('rows').textContent).toBe('2:b:0'));
    expect(seen).not.toContain('');
    expect(seen[0]).toBe('a');
  });

  test('recordProgress fails with the store error and adds nothing when the store cannot be opened', async () => {
    const broken = new LocalStore({ factory: () => undefined });
    let tracker!: ReturnType<typeof useProgressTracker>;
    renderWith(broken, 'c1', (current) => (tracker = current));
    await expect(tracker.recordProgress(progressRow('c1', 'l1'))).rejects.toThrow('This page offers no indexed database');
    expect(screen.getByTestId('rows').textContent).toBe('empty');
  });
});
