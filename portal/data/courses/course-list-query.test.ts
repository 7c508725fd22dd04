import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadCourseList } from './course-list-query';
import { Table } from '../store/table';
import type { LocalStore } from '../store/local-store';
import { ACCOUNT, course, downloadRow, freshStore, rawRead } from '../../../tests/unit-support/store-fixtures';

const quiet = () => vi.spyOn(console, 'warn').mockImplementation(() => {});
afterEach(() => vi.restoreAllMocks());

describe('loadCourseList', () => {
  it('delivers the server\'s list as sent and stores each course whole, keeping only downloadedAt', async () => {
    const { store, factory } = freshStore();
    await store.courses.put(course('7', { description: 'dropped', downloadedAt: 1_000 }));
    await store.courses.put(course('3', { title: 'listed before' }));
    await store.courses.put(course('99', { downloadedAt: 5 }));
    const served = [
      { id: '7', title: 'Fractions', extra: { kept: true } },
      { id: '12', title: 'Cells' },
      { id: '3', title: 'Rivers', downloadedAt: 42 },
    ];
    await store.downloads.put(downloadRow('99', { downloadedAt: 5, listed: 1 }));
    await store.downloads.put(downloadRow('3', { owner: 'student-2', listed: 0 }));

    const delivered = await loadCourseList(store, ACCOUNT, async () => structuredClone(served));

    expect(delivered).toEqual(served);
    expect(await rawRead(factory, 'courses')).toEqual([
      { id: '12', title: 'Cells' },
      { id: '3', title: 'Rivers' },
      { id: '7', title: 'Fractions', extra: { kept: true }, downloadedAt: 1_000 },
      // Not listed any more: left alone.
      course('99', { downloadedAt: 5 }),
    ]);
    // The account's last list is exactly the server's; its download of 99 stays, and the
    // other account's row is not touched.
    expect(await rawRead(factory, 'downloads')).toEqual([
      { key: [ACCOUNT, '12'], owner: ACCOUNT, courseId: '12', listed: 1 },
      { key: [ACCOUNT, '3'], owner: ACCOUNT, courseId: '3', listed: 1 },
      { key: [ACCOUNT, '7'], owner: ACCOUNT, courseId: '7', listed: 1 },
      downloadRow('99', { downloadedAt: 5, listed: 0 }),
      downloadRow('3', { owner: 'student-2', listed: 0 }),
    ]);
  });

  it('offline, shows the courses the account downloaded or was last listed, as it sees them, and no other account\'s', async () => {
    const { store } = freshStore();
    // The course rows' own download times are not this account's.
    for (const row of [course('1', { downloadedAt: 1 }), course('2'), course('3'), course('4', { downloadedAt: 4 }), course('5')]) await store.courses.put(row);
    await store.downloads.put(downloadRow('3', { downloadedAt: 30 }));
    await store.downloads.put(downloadRow('2', { downloadedAt: undefined, listed: 1 }));
    await store.downloads.put(downloadRow('5', { downloadedAt: undefined, listed: 0 }));
    await store.downloads.put(downloadRow('4', { owner: 'student-2' }));
    // A relation whose course row is missing is left out.
    await store.downloads.put(downloadRow('9'));
    const delivered = await loadCourseList(store, ACCOUNT, async () => Promise.reject(new Error('Network Error')));
    expect(delivered).toEqual([course('2'), course('3', { downloadedAt: 30 })]);
  });

  it.each([
    ['a failed request', async () => Promise.reject(new Error('Network Error'))],
    ['a text instead of a list', async () => '<html>'],
    ['an item without an id', async () => [{ id: '12', title: 'Cells' }, { title: 'x' }]],
  ])('delivers the local rows, in ascending id order, for %s and writes nothing', async (_case, fetchList) => {
    quiet();
    const { store, factory } = freshStore();
    const rows = [course('7'), course('12'), course('3')];
    for (const row of rows) await store.courses.put(row);
    for (const id of ['7', '12', '3']) await store.downloads.put(downloadRow(id, { downloadedAt: undefined, listed: 1 }));
    const delivered = await loadCourseList(store, ACCOUNT, fetchList);
    expect(delivered.map((entry) => entry.id)).toEqual(['12', '3', '7']);
    expect(await rawRead(factory, 'courses')).toEqual(delivered);
    expect((await rawRead<{ listed: number }>(factory, 'downloads')).map((row) => row.listed)).toEqual([1, 1, 1]);
  });

  // Not "no courses assigned": the view says the server could not be reached instead.
  it.each([
    ['a failed request', async () => Promise.reject(new Error('Network Error')), true],
    ['a text instead of a list', async () => '<html>', true],
    ['a real empty list', async () => [], false],
  ])('with nothing stored for the account, %s gives an empty list marked unreachable: %s', async (_case, fetchList, unreachable) => {
    quiet();
    const { store } = freshStore();
    // Another account's course is nothing this account may be shown.
    await store.courses.put(course('4'));
    await store.downloads.put(downloadRow('4', { owner: 'student-2' }));
    const delivered = await loadCourseList(store, ACCOUNT, fetchList);
    expect([...delivered]).toEqual([]);
    expect(delivered.serverUnreachable === true).toBe(unreachable);
  });

  it('a write that fails part-way delivers the snapshot taken before, and earlier writes stay', async () => {
    const warn = quiet();
    const { store, factory } = freshStore();
    await store.courses.put(course('1', { title: 'Old one' }));
    await store.downloads.put(downloadRow('1', { downloadedAt: undefined, listed: 1 }));
    // A function cannot be stored: the second write fails.
    const delivered = await loadCourseList(store, ACCOUNT, async () => [
      { id: '1', title: 'New one' },
      { id: '2', title: 'Broken', render: () => 'x' },
      { id: '3', title: 'Never written' },
    ]);
    expect(delivered).toEqual([course('1', { title: 'Old one' })]);
    expect(await rawRead(factory, 'courses')).toEqual([{ id: '1', title: 'New one' }]);
    expect(warn).toHaveBeenCalledOnce();
  });

  it('fails when the local table cannot be read, before asking the server', async () => {
    const { store } = freshStore();
    vi.spyOn(store.downloads, 'where').mockImplementation(() => {
      throw new Error('storage unavailable');
    });
    const fetchList = vi.fn(async () => []);
    await expect(loadCourseList(store, ACCOUNT, fetchList)).rejects.toThrow('storage unavailable');
    expect(fetchList).not.toHaveBeenCalled();
  });
});

describe('a course download during the list refresh', () => {
  const DOWNLOADED_AT = 1_765_000_000_000;
  // What a course download does to the course row: the bundle's course, stored whole with
  // the time of the download, in a transaction of its own.
  const downloadCourse = (store: LocalStore) =>
    store.transaction(['courses'], async ({ courses }) => {
      await courses.put({ ...course('7', { title: 'Cells from the bundle' }), downloadedAt: DOWNLOADED_AT });
    });

  // The download is started at a chosen point of the refresh's own read of course 7: just
  // before that read asks the table, or just after it has its answer and before the refresh
  // goes on to write the row back.
  it.each(['before', 'after'] as const)('keeps downloadedAt when the download starts just %s the refresh reads the course', async (when) => {
    const { store, factory } = freshStore();
    await store.courses.put(course('7', { title: 'Cells, listed before' }));
    const originalGet = Table.prototype.get;
    let download: Promise<void> | undefined;
    vi.spyOn(Table.prototype, 'get').mockImplementation(function (this: Table<'courses'>, key) {
      const interleave = this.name === 'courses' && key === '7' && download === undefined;
      if (interleave && when === 'before') download = downloadCourse(store);
      const read = originalGet.call(this, key);
      if (!interleave || when === 'before') return read;
      return read.then((row) => {
        download = downloadCourse(store);
        return row;
      });
    });

    const served = [{ id: '7', title: 'Cells, as listed now' }];
    const delivered = await loadCourseList(store, ACCOUNT, async () => structuredClone(served));
    expect(download).toBeDefined();
    await download;

    expect(delivered).toEqual(served);
    const [row] = await rawRead<{ id: string; downloadedAt?: number }>(factory, 'courses');
    expect(row?.downloadedAt).toBe(DOWNLOADED_AT);
  });
});
