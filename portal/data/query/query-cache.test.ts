import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { PageSignals } from './page-signals';
import { QueryCache, QueryWithoutValueError, type QueryOptions } from './query-cache';

class FakePage implements PageSignals {
  private visible = true;
  private readonly visibility = new Set<(visible: boolean) => void>();
  private readonly connectivity = new Set<(online: boolean) => void>();
  isVisible = () => this.visible;
  onVisibilityChange(listener: (visible: boolean) => void) {
    this.visibility.add(listener);
    return () => this.visibility.delete(listener);
  }
  onConnectivityNotice(listener: (online: boolean) => void) {
    this.connectivity.add(listener);
    return () => this.connectivity.delete(listener);
  }
  setVisible(visible: boolean) {
    this.visible = visible;
    for (const listener of this.visibility) listener(visible);
  }
  notice(online: boolean) {
    for (const listener of this.connectivity) listener(online);
  }
}

// A query function whose every call is answered by the test.
function controlledQuery<T>() {
  const calls: Array<{ resolve: (value: T) => void; reject: (error: Error) => void }> = [];
  const queryFn = vi.fn(
    () =>
      new Promise<T>((resolve, reject) => {
        calls.push({ resolve, reject });
      }),
  );
  return { queryFn, calls, last: () => calls[calls.length - 1]! };
}

const FIVE_MINUTES = 300_000;
const flush = () => vi.advanceTimersByTimeAsync(0);

let page: FakePage;
let cache: QueryCache;

beforeEach(() => {
  // The indexed database fake needs setImmediate, so only timers and the clock are faked.
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  page = new FakePage();
  cache = new QueryCache(page);
});

afterEach(() => {
  cache.dispose();
  vi.useRealTimers();
});

function observeView<T>(options: QueryOptions<T>) {
  const view = {
    options,
    shownAgain: 0,
    stop: () => undefined as void,
    state: () => cache.getState(view.options, true),
  };
  view.stop = cache.observe(
    () => view.options as QueryOptions<unknown>,
    () => (view.shownAgain += 1),
  );
  return view;
}

describe('freshness and observation', () => {
  test('a missing result loads; a fresh one is shown without a run; a stale one is shown while a run refreshes it', async () => {
    const query = controlledQuery<string[]>();
    const options = { queryKey: ['courses'], queryFn: query.queryFn };
    expect(cache.getState(options, false)).toEqual({ data: undefined, isLoading: true, error: undefined });

    const first = observeView(options);
    expect(first.state().isLoading).toBe(true);
    query.last().resolve(['c1']);
    await flush();
    expect(first.state()).toEqual({ data: ['c1'], isLoading: false, error: undefined });
    first.stop();

    await vi.advanceTimersByTimeAsync(FIVE_MINUTES - 1);
    const fresh = observeView(options);
    expect(fresh.state().data).toEqual(['c1']);
    expect(query.queryFn).toHaveBeenCalledTimes(1);
    fresh.stop();

    await vi.advanceTimersByTimeAsync(1);
    const stale = observeView(options);
    expect(query.queryFn).toHaveBeenCalledTimes(2);
    // A run under way while a result is stored never shows loading.
    expect(stale.state()).toEqual({ data: ['c1'], isLoading: false, error: undefined });
    query.last().resolve(['c1', 'c2']);
    await flush();
    expect(stale.state().data).toEqual(['c1', 'c2']);
  });

  test('a result nobody observes is discarded 300,000 ms after the last observer left', async () => {
    const query = controlledQuery<string>();
    const options = { queryKey: ['course', 'c1'], queryFn: query.queryFn, staleTime: 10 * FIVE_MINUTES };
    const a = observeView(options);
    const b = observeView(options);
    query.last().resolve('Course 1');
    await flush();
    a.stop();
    await vi.advanceTimersByTimeAsync(FIVE_MINUTES + 10);
    // b still observes: the result stays.
    expect(cache.getState(options, true).data).toBe('Course 1');
    b.stop();
    await vi.advanceTimersByTimeAsync(FIVE_MINUTES - 1);
    expect(cache.getState(options, true).data).toBe('Course 1');
    await vi.advanceTimersByTimeAsync(1);
    expect(cache.getState(options, false)).toEqual({ data: undefined, isLoading: true, error: undefined });
    const back = observeView(options);
    expect(back.state().isLoading).toBe(true);
    expect(query.queryFn).toHaveBeenCalledTimes(2);
  });

  test('keys are compared by value', async () => {
    const query = controlledQuery<string>();
    observeView({ queryKey: ['course', 'c1'], queryFn: query.queryFn });
    observeView({ queryKey: ['course', 'c1'], queryFn: query.queryFn });
    observeView({ queryKey: ['course', 1], queryFn: query.queryFn });
    expect(query.queryFn).toHaveBeenCalledTimes(2);
  });

  test('a query that is not enabled never runs and has no result', async () => {
    const query = controlledQuery<string>();
    const enabled = observeView({ queryKey: ['course', ''], queryFn: query.queryFn });
    query.last().resolve('stored by another view');
    await flush();
    const disabled = observeView({ queryKey: ['course', ''], queryFn: query.queryFn, enabled: false });
    expect(disabled.state()).toEqual({ data: undefined, isLoading: false, error: undefined });
    await cache.refetch(disabled.options);
    page.setVisible(false);
    await vi.advanceTimersByTimeAsync(2 * FIVE_MINUTES);
    enabled.stop();
    page.setVisible(true);
    expect(query.queryFn).toHaveBeenCalledTimes(1);
  });
});

describe('runs', () => {
  test('one run per key: a second view joins it and both get its outcome', async () => {
    const query = controlledQuery<number>();
    const a = observeView({ queryKey: ['lessons', 'c1'], queryFn: query.queryFn });
    const b = observeView({ queryKey: ['lessons', 'c1'], queryFn: query.queryFn });
    const joined = cache.refetch(b.options);
    expect(query.queryFn).toHaveBeenCalledTimes(1);
    query.last().resolve(7);
    await joined;
    expect([a.state().data, b.state().data]).toEqual([7, 7]);
    expect(a.shownAgain).toBeGreaterThan(0);
    expect(b.shownAgain).toBeGreaterThan(0);
  });

  test('refetch with a stored result abandons the run under way and ignores its late outcome', async () => {
    const query = controlledQuery<string>();
    const view = observeView({ queryKey: ['course', 'c1'], queryFn: query.queryFn, staleTime: 0 });
    query.last().resolve('v1');
    await flush();
    const background = cache.refetch(view.options);
    const oldRun = query.last();
    const replacing = cache.refetch(view.options);
    expect(query.queryFn).toHaveBeenCalledTimes(3);
    const newRun = query.last();
    newRun.resolve('v3');
    await replacing;
    await background;
    oldRun.resolve('v2 arriving late');
    await flush();
    expect(view.state().data).toBe('v3');
  });

  test('a failed attempt is tried once more after 1,000 ms; a second failure keeps the earlier result', async () => {
    const query = controlledQuery<string>();
    const view = observeView({ queryKey: ['courses'], queryFn: query.queryFn, staleTime: 0 });
    query.last().resolve('earlier list');
    await flush();
    const run = cache.refetch(view.options);
    query.last().reject(new Error('Network Error'));
    await vi.advanceTimersByTimeAsync(999);
    expect(query.queryFn).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(query.queryFn).toHaveBeenCalledTimes(3);
    query.last().reject(new Error('Network Error again'));
    await run;
    expect(view.state()).toEqual({ data: 'earlier list', isLoading: false, error: new Error('Network Error again') });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(query.queryFn).toHaveBeenCalledTimes(3);
  });

  test('without an earlier result, loading lasts until the second failure', async () => {
    const query = controlledQuery<string>();
    const view = observeView({ queryKey: ['courses'], queryFn: query.queryFn });
    query.last().reject(new Error('down'));
    await vi.advanceTimersByTimeAsync(500);
    expect(view.state().isLoading).toBe(true);
    await vi.advanceTimersByTimeAsync(500);
    query.last().reject(new Error('still down'));
    await flush();
    expect(view.state()).toEqual({ data: undefined, isLoading: false, error: new Error('still down') });
  });

  test('the retry waits until the page is visible and the cache is connected', async () => {
    const query = controlledQuery<string>();
    observeView({ queryKey: ['courses'], queryFn: query.queryFn });
    page.notice(false);
    query.last().reject(new Error('offline'));
    page.setVisible(false);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(query.queryFn).toHaveBeenCalledTimes(1);
    page.setVisible(true);
    await flush();
    expect(query.queryFn).toHaveBeenCalledTimes(1);
    page.notice(true);
    await flush();
    expect(query.queryFn).toHaveBeenCalledTimes(2);
  });

  test('the first attempt starts at once even after an offline notice', async () => {
    const query = controlledQuery<string>();
    page.notice(false);
    observeView({ queryKey: ['courses'], queryFn: query.queryFn });
    expect(query.queryFn).toHaveBeenCalledTimes(1);
  });

  test('no second attempt when no view observes the key any more', async () => {
    const query = controlledQuery<string>();
    const view = observeView({ queryKey: ['courses'], queryFn: query.queryFn });
    query.last().reject(new Error('down'));
    await flush();
    view.stop();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(query.queryFn).toHaveBeenCalledTimes(1);
    expect(cache.getState(view.options, true)).toMatchObject({ isLoading: false, error: new Error('down') });
  });

  test('a query that yields no value fails at once, without a second attempt', async () => {
    const query = controlledQuery<string | undefined>();
    const view = observeView({ queryKey: ['course', 'missing'], queryFn: query.queryFn });
    query.last().resolve(undefined);
    await flush();
    expect(view.state().isLoading).toBe(false);
    expect(view.state().error).toBeInstanceOf(QueryWithoutValueError);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(query.queryFn).toHaveBeenCalledTimes(1);
  });

  test('a query function that throws at once counts as a failed attempt', async () => {
    const queryFn = vi.fn((): Promise<string> => {
      throw new Error('thrown');
    });
    const view = observeView({ queryKey: ['x'], queryFn });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(queryFn).toHaveBeenCalledTimes(2);
    expect(view.state()).toMatchObject({ isLoading: false, error: new Error('thrown') });
  });
});

describe('the page coming back', () => {
  async function storedView(key: string, staleTime?: number) {
    const query = controlledQuery<string>();
    const view = observeView({ queryKey: [key], queryFn: query.queryFn, staleTime });
    query.last().resolve(`${key} v1`);
    await flush();
    return { query, view };
  }

  test('becoming visible reruns every observed stale key, not fresh or unobserved ones', async () => {
    const stale = await storedView('stale', 1_000);
    const fresh = await storedView('fresh');
    const unobserved = await storedView('unobserved', 1_000);
    unobserved.view.stop();
    page.setVisible(false);
    await vi.advanceTimersByTimeAsync(2_000);
    expect([stale, fresh, unobserved].map((one) => one.query.queryFn.mock.calls.length)).toEqual([1, 1, 1]);
    page.setVisible(true);
    expect([stale, fresh, unobserved].map((one) => one.query.queryFn.mock.calls.length)).toEqual([2, 1, 1]);
    // Already visible: another visible notice is no return.
    page.setVisible(true);
    expect(stale.query.queryFn).toHaveBeenCalledTimes(2);
  });

  test('an online notice after an offline one reruns stale keys; one without an offline notice does nothing', async () => {
    const stale = await storedView('stale', 1_000);
    await vi.advanceTimersByTimeAsync(2_000);
    page.notice(true);
    expect(stale.query.queryFn).toHaveBeenCalledTimes(1);
    page.notice(false);
    page.notice(true);
    expect(stale.query.queryFn).toHaveBeenCalledTimes(2);
    // The rerun joins: a second notice while it runs starts nothing more.
    page.notice(false);
    page.notice(true);
    expect(stale.query.queryFn).toHaveBeenCalledTimes(2);
  });
});

describe('clearing when a session ends', () => {
  test('stored results go, a run under way is abandoned and its late outcome ignored, and the next view runs afresh', async () => {
    const courses = controlledQuery<string[]>();
    const course = controlledQuery<string>();
    const listView = observeView({ queryKey: ['courses'], queryFn: courses.queryFn });
    courses.last().resolve(['first student course']);
    const detailView = observeView({ queryKey: ['course', 'c1'], queryFn: course.queryFn });
    await flush();
    listView.stop();
    const refreshing = cache.refetch(detailView.options);
    const inFlight = course.last();
    const shownBefore = detailView.shownAgain;

    cache.clear();
    // A refetch waiting for the abandoned run is released.
    await refreshing;
    expect(detailView.shownAgain).toBeGreaterThan(shownBefore);
    expect(detailView.state()).toEqual({ data: undefined, isLoading: false, error: undefined });
    inFlight.resolve('first student course, arriving late');
    await flush();
    expect(detailView.state().data).toBeUndefined();

    // Within the freshness time, a new view of the list no longer gets the old result.
    const nextList = observeView({ queryKey: ['courses'], queryFn: courses.queryFn });
    expect(nextList.state().isLoading).toBe(true);
    expect(courses.queryFn).toHaveBeenCalledTimes(2);
    courses.last().resolve(['second student course']);
    await flush();
    expect(nextList.state().data).toEqual(['second student course']);
  });

  test('a retry waiting after a failure is not made once the cache was cleared', async () => {
    const query = controlledQuery<string>();
    const view = observeView({ queryKey: ['courses'], queryFn: query.queryFn });
    query.last().reject(new Error('down'));
    await flush();
    cache.clear();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(query.queryFn).toHaveBeenCalledTimes(1);
    expect(view.state()).toEqual({ data: undefined, isLoading: false, error: undefined });
  });
});

describe('invalidating when stored data changed', () => {
  test('an observed key runs again at once, replacing a run under way; an unobserved one waits for its next view; others stay', async () => {
    const lessons = controlledQuery<string[]>();
    const lesson = controlledQuery<string>();
    const other = controlledQuery<string>();
    const lessonsView = observeView({ queryKey: ['lessons', 'c1'], queryFn: lessons.queryFn });
    const lessonView = observeView({ queryKey: ['lesson', 'l2'], queryFn: lesson.queryFn });
    const otherView = observeView({ queryKey: ['other'], queryFn: other.queryFn });
    lessons.last().resolve(['l1', 'l2']);
    lesson.last().resolve('Two');
    other.last().resolve('kept');
    await flush();
    lessonView.stop();

    cache.invalidate((key) => key[0] === 'lessons' || key[0] === 'lesson');
    expect(lessons.queryFn).toHaveBeenCalledTimes(2);
    expect(lesson.queryFn).toHaveBeenCalledTimes(1);
    expect(other.queryFn).toHaveBeenCalledTimes(1);
    // A second change while that run is under way: it may have read before the change.
    cache.invalidate((key) => key[0] === 'lessons');
    expect(lessons.queryFn).toHaveBeenCalledTimes(3);
    lessons.calls[1]!.resolve(['read before the second change']);
    lessons.last().resolve(['l1']);
    await flush();
    expect(lessonsView.state()).toEqual({ data: ['l1'], isLoading: false, error: undefined });
    expect(otherView.state().data).toBe('kept');

    // Well within five minutes, yet the unobserved key runs when it is next observed.
    const again = observeView({ queryKey: ['lesson', 'l2'], queryFn: lesson.queryFn });
    expect(lesson.queryFn).toHaveBeenCalledTimes(2);
    expect(again.state().data).toBe('Two');
    lesson.last().resolve('Two, renamed');
    await flush();
    expect(again.state().data).toBe('Two, renamed');
    // Fresh again once read.
    observeView({ queryKey: ['lesson', 'l2'], queryFn: lesson.queryFn });
    expect(lesson.queryFn).toHaveBeenCalledTimes(2);
  });
});
