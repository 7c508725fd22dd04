import { expect, test } from 'vitest';
import { freshStore } from '../../../tests/unit-support/store-fixtures';
import { withHeldMedia } from './storage-estimate';

// The media table holds 300 bytes in two files.
test.each([
  ['an engine that leaves the held files out', { usage: 40, quota: 1_000 }, { usage: 300, quota: 1_000 }],
  ['an engine that counts them with the rest', { usage: 500, quota: 1_000 }, { usage: 500, quota: 1_000 }],
  ['a page without an estimate', undefined, undefined],
  ['an estimate without a usage', { quota: 1_000 }, { quota: 1_000 }],
])('the usage %s reports is never below the held files', async (_case, estimate, expected) => {
  const { store } = freshStore();
  await store.media.put({ url: 'https://h/a.webm', blob: new Blob([new Uint8Array(200)]), cachedAt: 1, mimeType: 'video/webm' });
  await store.media.put({ url: 'https://h/b.pdf', blob: new Blob([new Uint8Array(100)]), cachedAt: 1, mimeType: 'application/pdf' });
  expect(await withHeldMedia(estimate, store)).toEqual(expected);
});
