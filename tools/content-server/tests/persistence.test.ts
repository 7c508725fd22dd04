import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, describe, expect, it } from 'vitest';
import { ContentServerClient } from '../control-client';
import { loadSecondDemoAccount } from '../demo-account';
import { sharedMediaDir } from '../media/shared-media-dir';
import { RequestLog } from '../request-log';
import { startContentServer, type RunningContentServer } from '../server';
import { demo, useTestServer } from './fixture';

const API = '/documents/api';

describe('sessions across restarts', () => {
  const dataDir = mkdtempSync(join(tmpdir(), 'content-sessions-'));
  let running: RunningContentServer | undefined;

  async function start(): Promise<ContentServerClient> {
    running = await startContentServer({ port: 0, dataDir, mediaDir: sharedMediaDir() });
    return new ContentServerClient(`https://127.0.0.1:${running.port}`, running.certPem);
  }
  async function restart(): Promise<ContentServerClient> {
    await running?.stop();
    return start();
  }
  const listWith = (client: ContentServerClient, token: string) => client.request('GET', `${API}/courses`, { headers: { Authorization: `Bearer ${token}` } });

  afterEach(async () => {
    await running?.stop();
    running = undefined;
  });
  afterAll(() => rmSync(dataDir, { recursive: true, force: true }));

  it('keeps tokens valid after a restart, stores no token in clear, and revokes them for good', async () => {
    let client = await start();
    const first = await client.signIn(demo.email, demo.password);
    const second = await client.signIn(demo.email, demo.password);

    client = await restart();
    for (const token of [first, second]) expect((await listWith(client, token)).status).toBe(200);
    const file = join(dataDir, 'sessions.json');
    const stored = readFileSync(file, 'utf8');
    expect(stored).not.toContain(first);
    expect(stored).not.toContain(second);
    expect(statSync(file).mode & 0o077).toBe(0);

    await client.revokeSessions();
    expect((await listWith(client, first)).status).toBe(401);
    client = await restart();
    expect((await listWith(client, first)).status).toBe(401);
    expect((await listWith(client, second)).status).toBe(401);
    const fresh = await client.signIn(demo.email, demo.password);
    expect((await listWith(client, fresh)).status).toBe(200);
  });

  it('starts signed out, not broken, when the sessions file is damaged', async () => {
    writeFileSync(join(dataDir, 'sessions.json'), '{"sessions": [');
    const client = await start();
    expect((await listWith(client, 'anything')).status).toBe(401);
    const token = await client.signIn(demo.email, demo.password);
    expect((await listWith(client, token)).status).toBe(200);
  });
});

describe('second demo student', () => {
  const t = useTestServer();

  it('signs in to a list of its own, and cannot open the first student\u2019s courses', async () => {
    const second = loadSecondDemoAccount();
    expect(second.email.toLowerCase()).not.toBe(demo.email.toLowerCase());
    const headersOf = (token: string) => ({ headers: { Authorization: `Bearer ${token}` } });
    const firstToken = await t.signIn();
    const secondToken = await t.client.signIn(second.email, second.password);
    const idsOf = async (token: string) => (JSON.parse((await t.client.request('GET', `${API}/courses`, headersOf(token))).text).data as Array<{ id: string }>).map((course) => course.id);
    const firstIds = await idsOf(firstToken);
    const secondIds = await idsOf(secondToken);
    expect(secondIds).toEqual(['40', '21']);
    expect(firstIds).not.toContain('40');
    expect((await t.client.request('GET', `${API}/courses/40?populate=deep`, headersOf(secondToken))).status).toBe(200);
    expect((await t.client.request('GET', `${API}/courses/7?populate=deep`, headersOf(secondToken))).status).toBe(404);
  });
});

describe('uploads whose reply is lost', () => {
  const t = useTestServer();

  it.each(['progress', 'assessments'] as const)('%s: stores the records, drops the reply, and shows the resend as a second batch', async (route) => {
    const token = await t.signIn();
    const body = route === 'progress' ? { progress: [{ id: 1, courseId: '7', lessonId: '701', synced: 0 }] } : { results: [{ id: 1, courseId: '7', assessmentId: 'assessment-7', synced: 0 }] };
    const path = route === 'progress' ? `${API}/progress/bulk` : `${API}/assessments/bulk`;
    await t.client.setRoute(route, { dropAfterStore: true, times: 1 });

    await expect(t.client.request('POST', path, { headers: { Authorization: `Bearer ${token}` }, body })).rejects.toThrow(/socket hang up|ECONNRESET/);
    expect((await t.client.uploads())[route]).toHaveLength(1);
    const resend = await t.client.request('POST', path, { headers: { Authorization: `Bearer ${token}` }, body });
    expect(resend.status).toBe(200);
    const batches = (await t.client.uploads())[route];
    expect(batches.map((batch) => batch.records)).toEqual([Object.values(body)[0], Object.values(body)[0]]);
    const outcomes = (await t.client.requests(route)).requests.map((entry) => entry.outcome);
    expect(outcomes).toEqual(['dropped', 200]);
    const summary = (await t.client.uploadSummary())[route];
    expect(summary).toEqual({ batches: 2, records: 2, duplicates: [{ record: Object.values(body)[0]![0], times: 2 }] });
  });

  it('stores nothing when the upload itself is refused', async () => {
    const token = await t.signIn();
    await t.client.setRoute('progress', { dropAfterStore: true, times: 1 });
    await expect(t.client.request('POST', `${API}/progress/bulk`, { headers: { Authorization: `Bearer ${token}` }, body: { progress: 'not a list' } })).rejects.toThrow();
    expect((await t.client.uploads()).progress).toEqual([]);
  });
});

describe('upload summary', () => {
  const t = useTestServer();

  it('counts duplicates by equal members in any order, per account, and nothing else', async () => {
    const first = await t.signIn();
    const second = await t.client.signIn(loadSecondDemoAccount().email, loadSecondDemoAccount().password);
    const send = (token: string, progress: unknown[]) => t.client.request('POST', `${API}/progress/bulk`, { headers: { Authorization: `Bearer ${token}` }, body: { progress } });
    await send(first, [{ id: 1, lessonId: '701' }, { id: 2, lessonId: '702' }]);
    await send(first, [{ lessonId: '701', id: 1 }]);
    await send(second, [{ id: 2, lessonId: '702' }]);
    expect((await t.client.uploadSummary()).progress).toEqual({ batches: 3, records: 4, duplicates: [{ record: { id: 1, lessonId: '701' }, times: 2 }] });
    expect((await t.client.uploadSummary()).assessments).toEqual({ batches: 0, records: 0, duplicates: [] });
  });
});

describe('request log size', () => {
  const entry = (body: unknown) => ({ method: 'POST', url: '/documents/api/progress/bulk', route: 'progress' as const, preflight: false, origin: null, authorization: null, contentType: 'application/json', body });

  it('keeps the start of a large body, marked as cut, and small bodies whole', () => {
    const log = new RequestLog({ bodyLimit: 100, totalLimit: 10_000 });
    const large = { progress: Array.from({ length: 50 }, (_, id) => ({ id })) };
    log.record(entry(large));
    log.record(entry({ progress: [] }));
    log.record(entry('x'.repeat(300)));
    const [cut, whole, text] = log.list();
    expect(cut!.body).toEqual({ truncated: true, length: JSON.stringify(large).length, start: JSON.stringify(large).slice(0, 100) });
    expect(whole!.body).toEqual({ progress: [] });
    expect(text!.body).toEqual({ truncated: true, length: 300, start: 'x'.repeat(100) });
  });

  it('drops the oldest entries past its total size but keeps counting', () => {
    const log = new RequestLog({ bodyLimit: 1_000, totalLimit: 20_000 });
    for (let index = 0; index < 500; index++) log.record(entry({ index, padding: 'p'.repeat(900) }));
    const kept = log.list();
    expect(log.size).toBeLessThanOrEqual(20_000);
    expect(kept.length).toBeGreaterThan(5);
    expect(kept.length).toBeLessThan(500);
    expect((kept.at(-1)!.body as { index: number }).index).toBe(499);
    expect(kept.map((logged) => logged.seq)).toEqual(kept.map((_, offset) => kept[0]!.seq + offset));
    expect(log.countsByRoute()).toEqual({ progress: 500 });
  });
});

describe('request log of a running server', () => {
  const t = useTestServer();

  it('keeps its size bounded under many large unauthenticated bodies', async () => {
    const big = { progress: [{ padding: 'z'.repeat(900 * 1024) }] };
    for (let index = 0; index < 12; index++) {
      expect((await t.client.request('POST', `${API}/progress/bulk`, { body: big })).status).toBe(401);
    }
    const { requests, counts } = await t.client.requests();
    expect(counts.progress).toBe(12);
    expect(t.server.state.log.size).toBeLessThanOrEqual(8 * 1024 * 1024);
    expect(requests.at(-1)!.body).toMatchObject({ truncated: true, length: JSON.stringify(big).length });
  });
});
