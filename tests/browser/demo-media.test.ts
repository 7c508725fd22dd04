import { expect, test } from './support/content-server';
import { openBlankPortalPage } from './support/session';

// The demo server's media as a browser meets them: fetched from the portal's page with the
// token and credentials (through the preflight), and played by media elements, which ask for
// byte ranges. Proves the generated files are real media, not just files with the right names.

test.beforeEach(async ({ contentServer }) => {
  await contentServer.server.media;
});

test('the portal page may fetch a file with its token and credentials, and read its type and a range', async ({ page, contentServer }) => {
  await openBlankPortalPage(page);
  const origin = contentServer.server.origin;
  const result = await page.evaluate(async (url) => {
    const whole = await fetch(url, { headers: { Authorization: 'Bearer any-token' }, credentials: 'include' });
    const part = await fetch(url, { headers: { Range: 'bytes=0-4' }, credentials: 'include' });
    return {
      status: whole.status,
      type: whole.headers.get('Content-Type'),
      size: (await whole.arrayBuffer()).byteLength,
      partStatus: part.status,
      partRange: part.headers.get('Content-Range'),
      partText: await part.text(),
    };
  }, `${origin}/uploads/fractions/fractions-worksheet.pdf`);
  expect(result).toMatchObject({ status: 200, type: 'application/pdf', partStatus: 206, partText: '%PDF-' });
  expect(result.size).toBeGreaterThan(1000);
  expect(result.partRange).toBe(`bytes 0-4/${result.size}`);
});

for (const [kind, path] of [
  ['video', '/uploads/fractions/cutting-a-pizza.webm'],
  ['video', '/uploads/fractions/cutting-a-pizza.mp4'],
  ['audio', '/uploads/fractions/three-eighths.ogg'],
  ['audio', '/uploads/paragraphs/read-aloud.mp3'],
] as const) {
  test(`the ${kind} element loads ${path} and knows its length`, async ({ page, contentServer }) => {
    await openBlankPortalPage(page);
    const duration = await page.evaluate(
      ([tag, url]) =>
        new Promise<number>((resolve, reject) => {
          const element = document.createElement(tag);
          element.preload = 'auto';
          element.muted = true;
          element.addEventListener('loadedmetadata', () => resolve(element.duration));
          element.addEventListener('error', () => reject(new Error(`media error ${element.error?.code}: ${element.error?.message}`)));
          element.src = url;
          document.body.append(element);
        }),
      [kind, `${contentServer.server.origin}${path}`] as const,
    );
    expect(duration).toBeGreaterThan(1);
    expect(duration).toBeLessThan(10);
    expect((await contentServer.client.requests()).mediaCounts[path]).toBeGreaterThanOrEqual(1);
  });
}

test('an image element shows a generated picture', async ({ page, contentServer }) => {
  await openBlankPortalPage(page);
  const size = await page.evaluate(
    (url) =>
      new Promise<{ width: number; height: number }>((resolve, reject) => {
        const image = new Image();
        image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
        image.onerror = () => reject(new Error('image did not load'));
        image.src = url;
      }),
    `${contentServer.server.origin}/uploads/rivers/plates/plate-12.jpg`,
  );
  expect(size).toEqual({ width: 320, height: 180 });
});
