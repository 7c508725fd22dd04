import { request as httpsRequest } from 'node:https';
import { inflateSync } from 'node:zlib';
import { beforeAll, describe, expect, it } from 'vitest';
import type { RawReply } from '../control-client';
import { parseRange } from '../media/byte-range';
import type { RouteBehaviour } from '../route-controls';
import { bundleOf, sampleCourses } from '../sample-data';
import { useTestServer } from './fixture';

const APP_ORIGIN = 'quillorn://app.localhost';

/** The text shown on a PDF's pages: the strings of its (deflated) content streams, joined. */
function pdfText(pdf: Buffer): string {
  const text: string[] = [];
  const source = pdf.toString('latin1');
  for (const match of source.matchAll(/stream\r?\n/g)) {
    let content: string;
    try {
      content = inflateSync(pdf.subarray(match.index! + match[0].length), { finishFlush: 2 }).toString('latin1');
    } catch {
      continue;
    }
    for (const shown of content.matchAll(/\(((?:[^()\\]|\\.)*)\)/g)) text.push(shown[1]!);
  }
  return text.join('');
}

describe('media files', () => {
  const t = useTestServer();
  let wall: Buffer;

  beforeAll(async () => {
    await t.server.media;
    wall = (await t.client.request('GET', '/uploads/fractions/fraction-wall.png')).bytes;
  }, 300_000);

  it.each([
    ['/uploads/fractions/fractions-worksheet.pdf', 'application/pdf', (bytes: Buffer) => bytes.subarray(0, 5).toString() === '%PDF-'],
    ['/uploads/fractions/cutting-a-pizza.webm', 'video/webm', (bytes: Buffer) => bytes.readUInt32BE(0) === 0x1a45dfa3],
    ['/uploads/fractions/cutting-a-pizza.mp4', 'video/mp4', (bytes: Buffer) => bytes.subarray(4, 8).toString() === 'ftyp'],
    ['/uploads/fractions/three-eighths.ogg', 'audio/ogg', (bytes: Buffer) => bytes.subarray(0, 4).toString() === 'OggS'],
    ['/uploads/paragraphs/read-aloud.mp3', 'audio/mpeg', (bytes: Buffer) => bytes.subarray(0, 3).toString() === 'ID3'],
    ['/uploads/fractions/fraction-wall.png', 'image/png', (bytes: Buffer) => bytes.subarray(1, 4).toString() === 'PNG'],
    ['/uploads/rivers/plates/plate-07.jpg', 'image/jpeg', (bytes: Buffer) => bytes.readUInt16BE(0) === 0xffd8],
    ['/uploads/thumbnails/fractions.svg', 'image/svg+xml', (bytes: Buffer) => bytes.toString().startsWith('<svg')],
  ])('serves %s as %s, whole, without a token, to the app origin', async (path, type, isThatKind) => {
    const reply = await t.client.request('GET', path, { headers: { Origin: APP_ORIGIN } });
    expect(reply.status).toBe(200);
    expect(reply.headers['content-type']).toBe(type);
    expect(reply.headers['accept-ranges']).toBe('bytes');
    expect(Number(reply.headers['content-length'])).toBe(reply.bytes.length);
    expect(reply.headers['access-control-allow-origin']).toBe(APP_ORIGIN);
    expect(reply.headers['access-control-allow-credentials']).toBe('true');
    expect(reply.bytes.length).toBeGreaterThan(100);
    expect(isThatKind(reply.bytes)).toBe(true);
  });

  it('answers a token, good or not, like no token: files are public', async () => {
    const token = await t.signIn();
    for (const authorization of [`Bearer ${token}`, 'Bearer not-a-session']) {
      const reply = await t.client.request('GET', '/uploads/fractions/fraction-wall.png', { headers: { Authorization: authorization } });
      expect(reply.status).toBe(200);
      expect(reply.bytes.equals(wall)).toBe(true);
    }
  });

  it('lets the portal send its token and a range in a preflight', async () => {
    const reply = await t.client.request('OPTIONS', '/uploads/fractions/cutting-a-pizza.mp4', {
      headers: { Origin: APP_ORIGIN, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'authorization,range' },
    });
    expect(reply.status).toBe(204);
    expect(reply.headers['access-control-allow-headers']).toMatch(/authorization.*range/);
  });

  it.each([
    ['a closed range', 'bytes=0-99', 0, 99],
    ['an open range', 'bytes=100-', 100, 'last'],
    ['a suffix', 'bytes=-10', 'size-10', 'last'],
    ['a range past the end, cut to the file', 'bytes=50-99999999', 50, 'last'],
  ] as const)('answers %s with 206 and exactly those bytes', async (_case, range, from, to) => {
    const whole = (await t.client.request('GET', '/uploads/fractions/cutting-a-pizza.webm')).bytes;
    const start = from === 'size-10' ? whole.length - 10 : from;
    const end = to === 'last' ? whole.length - 1 : to;
    const reply = await t.client.request('GET', '/uploads/fractions/cutting-a-pizza.webm', { headers: { Range: range } });
    expect(reply.status).toBe(206);
    expect(reply.headers['content-range']).toBe(`bytes ${start}-${end}/${whole.length}`);
    expect(reply.headers['content-type']).toBe('video/webm');
    expect(reply.bytes.equals(whole.subarray(start, end + 1))).toBe(true);
  });

  it('answers a range past the end with 416, and a range it does not serve with the whole file', async () => {
    const size = wall.length;
    const beyond = await t.client.request('GET', '/uploads/fractions/fraction-wall.png', { headers: { Range: `bytes=${size}-` } });
    expect(beyond.status).toBe(416);
    expect(beyond.headers['content-range']).toBe(`bytes */${size}`);
    for (const range of ['bytes=0-1,5-9', 'items=0-5', 'bytes=9-2']) {
      const whole = await t.client.request('GET', '/uploads/fractions/fraction-wall.png', { headers: { Range: range } });
      expect(whole.status, range).toBe(200);
      expect(whole.bytes.equals(wall), range).toBe(true);
    }
  });

  it('serves only the files it declares', async () => {
    for (const path of ['/uploads/cert.pem', '/uploads/..%2Fcert.pem', '/uploads/%2e%2e/sessions.json', '/uploads/fractions/', '/uploads/fractions/missing.png', '/uploads/manifest.json']) {
      expect((await t.client.request('GET', path)).status, path).toBe(404);
    }
  });

  it('makes multi-page PDFs with real text', async () => {
    const pdf = (await t.client.request('GET', '/uploads/fractions/fractions-worksheet.pdf')).bytes;
    expect(pdf.toString('latin1').match(/\/Type\s*\/Page\b/g)?.length).toBeGreaterThanOrEqual(3);
    expect(pdfText(pdf)).toContain('Fractions and Decimals: Worksheet');
  });

  it('serves every file the sample courses name, at the address they name it by', async () => {
    const origin = `https://localhost:${t.server.port}`;
    const bundles = sampleCourses.map((sample) => bundleOf(sample, origin));
    const addresses = bundles.flatMap((bundle) => [...bundle.lessons.flatMap((lesson) => lesson.mediaUrls ?? []), ...bundle.questions.flatMap((question) => (question.mediaUrl ? [question.mediaUrl] : []))]);
    expect(addresses.some((address) => address.startsWith('/uploads/'))).toBe(true);
    expect(addresses.some((address) => address.startsWith(`${origin}/uploads/`))).toBe(true);
    for (const address of new Set(addresses)) {
      expect(address.startsWith('/uploads/') || address.startsWith(`${origin}/uploads/`), address).toBe(true);
      const reply = await t.client.request('GET', address.replace(origin, ''));
      expect(reply.status, address).toBe(200);
    }
    // One lesson carries every kind; one course is large enough for a download to take a moment.
    const kinds = (urls: string[]) => new Set(urls.map((url) => /\.pdf$/.test(url) ? 'pdf' : /\.(webm|mp4)$/.test(url) ? 'video' : /\.(ogg|mp3)$/.test(url) ? 'audio' : 'image'));
    expect(bundles.some((bundle) => bundle.lessons.some((lesson) => kinds(lesson.mediaUrls ?? []).size === 4))).toBe(true);
    const largest = Math.max(...bundles.map((bundle) => new Set(bundle.lessons.flatMap((lesson) => lesson.mediaUrls ?? [])).size));
    expect(largest).toBeGreaterThanOrEqual(30);
    for (const bundle of bundles) expect(bundle.lessons.some((lesson) => (lesson.mediaUrls ?? []).length > 0), bundle.course.id).toBe(true);
  });

  it('counts requests per media path, and lists every file it serves', async () => {
    await t.client.request('GET', '/uploads/fractions/fraction-wall.png');
    await t.client.request('GET', '/uploads/fractions/fraction-wall.png?v=2');
    await t.client.request('GET', '/uploads/cells/plant-cell.png', { headers: { Range: 'bytes=0-9' } });
    const { counts, mediaCounts } = await t.client.requests();
    expect(mediaCounts).toEqual({ '/uploads/cells/plant-cell.png': 1, '/uploads/fractions/fraction-wall.png': 2 });
    expect(counts.media).toBe(3);
    const { files } = await t.client.mediaFiles();
    expect(files).toContainEqual({ path: '/uploads/rivers/plates/plate-36.jpg', contentType: 'image/jpeg' });
    expect(files.length).toBeGreaterThan(50);
  });
});

describe('byte ranges', () => {
  it.each([
    [undefined, 100, { kind: 'whole' }],
    ['bytes=0-0', 100, { kind: 'part', start: 0, end: 0 }],
    ['bytes=10-', 100, { kind: 'part', start: 10, end: 99 }],
    ['bytes=-1', 100, { kind: 'part', start: 99, end: 99 }],
    ['bytes=-500', 100, { kind: 'part', start: 0, end: 99 }],
    ['bytes=99-200', 100, { kind: 'part', start: 99, end: 99 }],
    ['bytes=100-', 100, { kind: 'unsatisfiable' }],
    ['bytes=-0', 100, { kind: 'unsatisfiable' }],
    ['bytes=-', 100, { kind: 'whole' }],
    ['bytes=5-4', 100, { kind: 'whole' }],
    ['bytes=0-1, 3-4', 100, { kind: 'whole' }],
    ['pages=1-2', 100, { kind: 'whole' }],
  ] as const)('%s of %i bytes is %j', (header, size, expected) => {
    expect(parseRange(header, size)).toEqual(expected);
  });
});

/** A GET that reports what arrived as it arrives, for bodies that stop halfway. */
function streamingGet(origin: string, certPem: string, path: string) {
  const received: Buffer[] = [];
  let status = 0;
  const done = new Promise<{ complete: boolean; bytes: Buffer }>((resolve) => {
    const outgoing = httpsRequest(new URL(path, origin), { ca: certPem, agent: false }, (incoming) => {
      status = incoming.statusCode ?? 0;
      incoming.on('data', (chunk: Buffer) => received.push(chunk));
      incoming.on('end', () => resolve({ complete: true, bytes: Buffer.concat(received) }));
      incoming.on('error', () => resolve({ complete: false, bytes: Buffer.concat(received) }));
      incoming.on('aborted', () => resolve({ complete: false, bytes: Buffer.concat(received) }));
    });
    outgoing.on('error', () => resolve({ complete: false, bytes: Buffer.concat(received) }));
    outgoing.end();
  });
  return { done, status: () => status, receivedLength: () => received.reduce((sum, chunk) => sum + chunk.length, 0) };
}

async function waitUntil(condition: () => boolean, what: string): Promise<void> {
  const deadline = Date.now() + 10_000;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`waited in vain for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

describe('media controls', () => {
  const t = useTestServer();
  const WALL = '/uploads/fractions/fraction-wall.png';
  const OTHER = '/uploads/cells/plant-cell.png';
  let wall: Buffer;

  beforeAll(async () => {
    await t.server.media;
    wall = (await t.client.request('GET', WALL)).bytes;
  }, 300_000);

  const bent: Array<[string, RouteBehaviour, (reply: RawReply) => void]> = [
    ['a status', { status: 404 }, (reply) => {
      expect(reply.status).toBe(404);
      expect(reply.headers['content-type']).toMatch(/^application\/json/);
    }],
    ['an HTML page with 200', { reply: 'html' }, (reply) => {
      expect(reply.status).toBe(200);
      expect(reply.headers['content-type']).toBe('text/html; charset=utf-8');
    }],
    ['its type with parameters', { contentType: 'image/png; charset=binary' }, (reply) => {
      expect(reply.headers['content-type']).toBe('image/png; charset=binary');
      expect(reply.bytes.equals(wall)).toBe(true);
    }],
    ['no type at all', { contentType: null }, (reply) => {
      expect(reply.headers).not.toHaveProperty('content-type');
      expect(reply.bytes.equals(wall)).toBe(true);
    }],
    ['a redirect', { redirect: 'https://127.0.0.1:1/elsewhere.png' }, (reply) => {
      expect(reply.status).toBe(302);
      expect(reply.headers.location).toBe('https://127.0.0.1:1/elsewhere.png');
    }],
  ];
  it.each(bent)('make one file answer %s, once, leaving other files alone', async (_case, behaviour, check) => {
    await t.client.setMedia(WALL, { ...behaviour, times: 1 });
    expect((await t.client.request('GET', OTHER)).status).toBe(200);
    check(await t.client.request('GET', WALL, { headers: { Origin: APP_ORIGIN } }));
    const after = await t.client.request('GET', WALL);
    expect(after.status).toBe(200);
    expect(after.bytes.equals(wall)).toBe(true);
  });

  it('drops the connection before a reply, or after some bytes', async () => {
    await t.client.setMedia(WALL, { reply: 'drop', times: 1 });
    await expect(t.client.request('GET', WALL)).rejects.toThrow(/socket hang up|ECONNRESET/);
    await t.client.setMedia(WALL, { dropAfterBytes: 100, times: 1 });
    const cut = streamingGet(t.client.origin, t.server.certPem, WALL);
    const { complete, bytes } = await cut.done;
    expect(cut.status()).toBe(200);
    expect(complete).toBe(false);
    expect(bytes.length).toBeLessThan(wall.length);
    expect(bytes.equals(wall.subarray(0, bytes.length))).toBe(true);
  });

  it('holds a stalled file until released, then answers it in full', async () => {
    await t.client.setMedia(WALL, { reply: 'stall', times: 1 });
    let settled = false;
    const stalled = t.client.request('GET', WALL).finally(() => (settled = true));
    const [held] = await t.client.waitForHeld(1, { target: WALL });
    expect(held!.url).toBe(WALL);
    // A request that was not held would have been answered by now: the same file without the stall.
    expect((await t.client.request('GET', WALL)).status).toBe(200);
    expect(settled).toBe(false);
    expect(await t.client.releaseStalls()).toBe(1);
    const reply = await stalled;
    expect(reply.status).toBe(200);
    expect(reply.bytes.equals(wall)).toBe(true);
    expect(await t.client.heldRequests()).toEqual([]);
  });

  it('holds a file after its first bytes, then sends the rest', async () => {
    await t.client.setMedia(WALL, { stallAfterBytes: 64, times: 1 });
    const partial = streamingGet(t.client.origin, t.server.certPem, WALL);
    await t.client.waitForHeld(1, { target: WALL });
    await waitUntil(() => partial.receivedLength() === 64, 'the first 64 bytes');
    await t.client.releaseStalls(WALL);
    const { complete, bytes } = await partial.done;
    expect(complete).toBe(true);
    expect(bytes.equals(wall)).toBe(true);
  });

  it('stalls an API route too, and a reset lets held requests go', async () => {
    const token = await t.signIn();
    await t.client.setRoute('courses', { reply: 'stall' });
    const list = t.client.request('GET', '/documents/api/courses', { headers: { Authorization: `Bearer ${token}` } });
    await t.client.waitForHeld(1, { target: 'courses' });
    await t.client.reset();
    expect((await list).status).toBe(200);
  });

  it('prefers a file behaviour to the media route behaviour', async () => {
    await t.client.setRoute('media', { status: 503 });
    await t.client.setMedia(WALL, { contentType: 'image/x-test' });
    expect((await t.client.request('GET', OTHER)).status).toBe(503);
    const own = await t.client.request('GET', WALL);
    expect(own.status).toBe(200);
    expect(own.headers['content-type']).toBe('image/x-test');
    await t.client.clearMedia();
    expect((await t.client.request('GET', WALL)).status).toBe(503);
  });

  it.each([
    ['a path outside /uploads/', '/__control/media?path=/documents/api/courses', { status: 500 }, /path must start with \/uploads\//],
    ['no path', '/__control/media', { status: 500 }, /\?path=/],
    ['an upload-only member', `/__control/media?path=${WALL}`, { dropAfterStore: true }, /only to the progress and assessments/],
    ['two body shapes', `/__control/media?path=${WALL}`, { redirect: 'https://x.test/', dropAfterBytes: 1 }, /only one of/],
    ['a relative redirect', `/__control/media?path=${WALL}`, { redirect: '/elsewhere' }, /absolute/],
    ['a media member on an API route', '/__control/routes/courses', { contentType: 'text/plain' }, /only to media paths/],
    ['dropAfterStore on a read route', '/__control/routes/courses', { dropAfterStore: true }, /only to the progress and assessments/],
    ['dropAfterStore with a status', '/__control/routes/progress', { dropAfterStore: true, status: 500 }, /sends no reply/],
  ])('refuses %s', async (_case, path, behaviour, message) => {
    const reply = await t.client.request('PUT', path, { body: behaviour });
    expect(reply.status).toBe(400);
    expect(JSON.parse(reply.text).error).toMatch(message);
  });
});
