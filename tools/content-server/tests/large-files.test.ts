import { describe, expect, it } from 'vitest';
import { useTestServer } from './fixture';

const API = '/documents/api';
const MIB = 1024 * 1024;

async function courseIds(t: ReturnType<typeof useTestServer>): Promise<string[]> {
  const token = await t.signIn();
  const reply = await t.client.request('GET', `${API}/courses`, { headers: { Authorization: `Bearer ${token}` } });
  return (JSON.parse(reply.bytes.toString()) as { data: Array<{ id: string }> }).data.map((course) => course.id);
}

describe('with --large-files', () => {
  const t = useTestServer({ largeFiles: true });

  it('lists the Large Files course last and serves its files at their full size, ranges included', { timeout: 60_000 }, async () => {
    expect((await courseIds(t)).at(-1)).toBe('large-files');
    for (const size of [200, 400]) {
      const head = await t.client.request('HEAD', `/uploads/large/${size}MiB.webm`);
      expect(head.status).toBe(200);
      expect(Number(head.headers['content-length'])).toBe(size * MIB);
    }
    const tail = await t.client.request('GET', '/uploads/large/200MiB.webm', { headers: { Range: 'bytes=-16' } });
    expect(tail.status).toBe(206);
    expect(tail.headers['content-range']).toBe(`bytes ${200 * MIB - 16}-${200 * MIB - 1}/${200 * MIB}`);
    expect(tail.bytes.some((byte) => byte !== 0)).toBe(true);
  });

  it.each(['large/300MiB.webm', 'large/200MiB.mp4', 'large/0200MiB.webm'])('has no file /uploads/%s: only the sizes it declares exist', async (name) => {
    expect((await t.client.request('HEAD', `/uploads/${name}`)).status).toBe(404);
  });
});

describe('without it', () => {
  const t = useTestServer();

  it('neither lists the course nor serves its files', async () => {
    expect(await courseIds(t)).not.toContain('large-files');
    expect((await t.client.request('HEAD', '/uploads/large/200MiB.webm')).status).toBe(404);
  });
});
