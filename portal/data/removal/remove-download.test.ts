import { describe, expect, test, vi } from 'vitest';
import { FakeCacheStorage } from '../../../tests/unit-support/fake-response-cache';
import { ACCOUNT, answer, assessmentRow, course, downloadRow, freshStore, lesson, progressRow } from '../../../tests/unit-support/store-fixtures';
import { MEDIA_CACHE_NAME } from '../media/media-cache';
import type { LocalStore } from '../store/local-store';
import { Table } from '../store/table';
import { courseMediaBytes, storageSize } from './course-storage';
import { removeCourseDownload } from './remove-download';

const url = (name: string) => `https://h/uploads/${name}`;
const OTHER = 'student-2';

// Two courses: A names a.pdf, shared.mp4 (twice) and a question picture; B names shared.mp4.
async function layOut(store: LocalStore, caches: FakeCacheStorage, downloads: Array<[string, string]>) {
  await store.courses.bulkPut([course('A'), course('B')]);
  await store.lessons.bulkPut([
    lesson('a1', 'A', 1, { mediaUrls: [url('a.pdf'), url('shared.mp4')] }),
    lesson('a2', 'A', 2, { mediaUrls: [url('shared.mp4')] }),
    lesson('b1', 'B', 1, { mediaUrls: [url('shared.mp4')] }),
  ]);
  await store.questions.bulkPut([
    { id: 'qa', courseId: 'A', text: '?', mediaUrl: url('q.png') },
    { id: 'qb', courseId: 'B', text: '?' },
  ]);
  await store.answers.bulkPut([answer('xa', 'qa', true), answer('xb', 'qb', true)]);
  const cache = await caches.open(MEDIA_CACHE_NAME);
  for (const [name, size] of [['a.pdf', 3], ['shared.mp4', 5], ['q.png', 2]] as const) {
    await store.media.put({ url: url(name), blob: new Blob([new Uint8Array(size)]), cachedAt: 1, mimeType: '' });
    await cache.put(url(name), new Response(new Uint8Array(size)));
  }
  // Each with the figures its download found: they go with the download.
  for (const [owner, courseId] of downloads) await store.downloads.put(downloadRow(courseId, { owner, listed: 1, mediaBytes: 10, unsavedMedia: [url('q.png')] }));
  await store.progress.put(progressRow('A', 'a1'));
  await store.assessments.put(assessmentRow('A'));
}

async function held(store: LocalStore, caches: FakeCacheStorage) {
  const cache = await caches.open(MEDIA_CACHE_NAME);
  return {
    lessons: (await store.lessons.toArray()).map((row) => row.id),
    questions: (await store.questions.toArray()).map((row) => row.id),
    answers: (await store.answers.toArray()).map((row) => row.id),
    media: (await store.media.toArray()).map((row) => row.url),
    cached: [...cache.entries.keys()].sort(),
  };
}

describe('removeCourseDownload', () => {
  test.each<[string, Array<[string, string]>, object]>([
    [
      'the last holder: the course goes, a file another downloaded course names stays',
      [[ACCOUNT, 'A'], [ACCOUNT, 'B']],
      { lessons: ['b1'], questions: ['qb'], answers: ['xb'], media: [url('shared.mp4')], cached: [url('shared.mp4')] },
    ],
    [
      'another student still has the course: everything stays',
      [[ACCOUNT, 'A'], [OTHER, 'A']],
      { lessons: ['a1', 'a2', 'b1'], questions: ['qa', 'qb'], media: [url('a.pdf'), url('q.png'), url('shared.mp4')] },
    ],
    [
      'B only listed, not downloaded: its file is not kept for it',
      [[ACCOUNT, 'A']],
      { lessons: ['b1'], questions: ['qb'], media: [], cached: [] },
    ],
  ])('%s', async (_name, downloads, expected) => {
    const { store } = freshStore();
    const caches = new FakeCacheStorage();
    await layOut(store, caches, downloads);
    await removeCourseDownload(store, ACCOUNT, 'A', caches.asCacheStorage());
    expect(await held(store, caches)).toMatchObject(expected);
    // The account's course is back to listed, not downloaded; its work is untouched.
    expect(await store.downloads.get([ACCOUNT, 'A'])).toEqual({ key: [ACCOUNT, 'A'], owner: ACCOUNT, courseId: 'A', listed: 1 });
    expect(await store.progress.toArray()).toHaveLength(1);
    expect(await store.assessments.toArray()).toHaveLength(1);
    expect(await store.courses.get('A')).toBeDefined();
  });

  test('a failing delete keeps every record and every cached file', async () => {
    const { store } = freshStore();
    const caches = new FakeCacheStorage();
    await layOut(store, caches, [[ACCOUNT, 'A']]);
    const before = await held(store, caches);
    // The records are already deleted when the media rows fail.
    const original = Table.prototype.bulkDelete;
    const failing = vi.spyOn(Table.prototype, 'bulkDelete').mockImplementation(function (this: Table<never>, keys) {
      return this.name === 'media' ? Promise.reject(new Error('disk error')) : original.call(this, keys);
    });
    await expect(removeCourseDownload(store, ACCOUNT, 'A', caches.asCacheStorage())).rejects.toThrow('disk error');
    failing.mockRestore();
    expect(await held(store, caches)).toEqual(before);
    expect((await store.downloads.get([ACCOUNT, 'A']))?.downloadedAt).toBeDefined();
  });
});

describe('course storage', () => {
  test('counts each file once, also one held only in the response cache', async () => {
    const { store } = freshStore();
    const caches = new FakeCacheStorage();
    await layOut(store, caches, []);
    await store.media.delete(url('q.png'));
    expect(await courseMediaBytes(store, 'A', caches.asCacheStorage())).toBe(3 + 5 + 2);
    expect(await courseMediaBytes(store, 'B', caches.asCacheStorage())).toBe(5);
  });

  test.each([
    [50_331_648, '48 MB'],
    [1_048_576, '1 MB'],
    [419_430, '0.4 MB'],
    [0, '0.0 MB'],
    [2_147_483_648, '2,048 MB'],
  ])('%d bytes read "%s"', (bytes, text) => {
    expect(storageSize(bytes)).toBe(text);
  });
});
