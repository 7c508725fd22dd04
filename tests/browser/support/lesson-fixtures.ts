// Laying out lessons and held media files in the page's own storage, showing a lesson
// inside the already loaded portal, and watching the page's object URLs.
import type { Page, Route } from '@playwright/test';
import type { Lesson } from '../../../portal/data/store/schema';
import { CONTENT_SERVER_PORT } from './ports';
import type { StoreHarnessWindow } from './store-harness';

export const SERVER_ORIGIN = `https://localhost:${CONTENT_SERVER_PORT}`;
export const MEDIA_CACHE = 'learning-media-v1';

export type LessonRow = Lesson;

export function lessonRow(fields: Partial<LessonRow> & { id: string }): LessonRow {
  return { courseId: 'c1', order: 1, title: `Lesson ${fields.id}`, mediaUrls: [], downloadedAt: 1_750_000_000_000, ...fields };
}

// A small but complete one-page PDF that prints the given text.
export function pdfBytes(text = 'Quillorn test page'): Buffer {
  const stream = `BT /F1 24 Tf 72 720 Td (${text}) Tj ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let body = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((object, index) => {
    offsets.push(body.length);
    body += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) body += `${String(offset).padStart(10, '0')} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, 'latin1');
}

// Half a second of silence as a WAV file, which every engine plays.
export function wavBytes(): Buffer {
  const rate = 8000;
  const samples = rate / 2;
  const data = Buffer.alloc(samples * 2);
  const header = Buffer.alloc(44);
  header.write('RIFF', 0, 'latin1');
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8, 'latin1');
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36, 'latin1');
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

export async function putLessons(page: Page, lessons: LessonRow[]): Promise<void> {
  await page.evaluate(async (rows) => {
    const store = (window as unknown as StoreHarnessWindow).quillornStore;
    await store.lessons.bulkPut(rows);
  }, lessons);
}

// A file held in the media table, as the course download or the viewer stores it.
export async function putMediaEntry(page: Page, url: string, bytes: Buffer, mimeType: string): Promise<void> {
  await page.evaluate(
    async ([key, base64, type]) => {
      const raw = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const store = (window as unknown as StoreHarnessWindow).quillornStore;
      await store.media.put({ url: key, blob: new Blob([raw], { type }), cachedAt: Date.now(), mimeType: type });
    },
    [url, bytes.toString('base64'), mimeType] as const,
  );
}

// A file held only in the response cache.
export async function putCachedResponse(page: Page, url: string, bytes: Buffer, mimeType: string): Promise<void> {
  await page.evaluate(
    async ([key, base64, type, name]) => {
      const raw = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const cache = await caches.open(name);
      await cache.put(key, new Response(raw, { status: 200, headers: { 'Content-Type': type } }));
    },
    [url, bytes.toString('base64'), mimeType, MEDIA_CACHE] as const,
  );
}

export interface HeldFile {
  url: string;
  mimeType: string;
  size: number;
  blobType: string;
}

export async function mediaTable(page: Page): Promise<HeldFile[]> {
  return page.evaluate(async () => {
    const store = (window as unknown as StoreHarnessWindow).quillornStore;
    const rows = await store.media.toArray();
    return rows.map((row) => ({ url: row.url, mimeType: row.mimeType, size: row.blob.size, blobType: row.blob.type }));
  });
}

export async function responseCache(page: Page): Promise<HeldFile[]> {
  return page.evaluate(async (name) => {
    const cache = await caches.open(name);
    const held: HeldFile[] = [];
    for (const request of await cache.keys()) {
      const response = (await cache.match(request))!;
      const type = response.headers.get('Content-Type') ?? '';
      held.push({ url: request.url, mimeType: type, size: (await response.arrayBuffer()).byteLength, blobType: type });
    }
    return held;
  }, MEDIA_CACHE);
}

// Moves inside the loaded portal, which also works while the page has no connection.
export async function goInside(page: Page, path: string): Promise<void> {
  await page.evaluate((to) => {
    window.history.pushState(null, '', to);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, path);
}

export function lessonPath(lesson: Pick<LessonRow, 'courseId' | 'id'>): string {
  return `/courses/${encodeURIComponent(lesson.courseId)}/lessons/${encodeURIComponent(lesson.id)}`;
}

// Counts the page's object URLs from its first script on: made, and still held.
export async function watchObjectUrls(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const live = new Set<string>();
    const made: string[] = [];
    const create = URL.createObjectURL.bind(URL);
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.createObjectURL = (object: Blob | MediaSource) => {
      const url = create(object);
      live.add(url);
      made.push(url);
      return url;
    };
    URL.revokeObjectURL = (url: string) => {
      live.delete(url);
      revoke(url);
    };
    (window as unknown as { objectUrls: { live: Set<string>; made: string[] } }).objectUrls = { live, made };
  });
}

export async function objectUrlCounts(page: Page): Promise<{ live: number; made: number }> {
  return page.evaluate(() => {
    const { live, made } = (window as unknown as { objectUrls: { live: Set<string>; made: string[] } }).objectUrls;
    return { live: live.size, made: made.length };
  });
}

// Answers media requests under /uploads/ on the content server's origin from the test,
// recording each request's Authorization header. A handler may hold its answer back.
export interface MediaRequest {
  url: string;
  authorization: string | undefined;
}

export async function serveMedia(
  page: Page,
  answer: (route: Route, url: string) => Promise<void> | void,
): Promise<MediaRequest[]> {
  const seen: MediaRequest[] = [];
  await page.route(`${SERVER_ORIGIN}/uploads/**`, async (route) => {
    const request = route.request();
    if (request.method() === 'OPTIONS') return route.continue();
    seen.push({ url: request.url(), authorization: (await request.allHeaders())['authorization'] });
    await answer(route, request.url());
  });
  return seen;
}

// CORS headers the real server sends to the portal's origin, needed on test-made answers.
export function corsFor(page: Page): Record<string, string> {
  return { 'Access-Control-Allow-Origin': new URL(page.url()).origin, 'Access-Control-Allow-Credentials': 'true' };
}
