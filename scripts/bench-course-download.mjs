#!/usr/bin/env node
// Measures the course download of the portal against plain code doing the same requests and
// writes (the bundle, one transaction for its records, every media file into the response
// cache and the media table), in Debian's Chromium against the demo content server's large
// course. Also times a re-download where every file is held and counts its requests.
// Not a test: the figures vary with the machine; the ratio of two sides measured
// alternately in the same run is what counts.
//
//   node scripts/bench-course-download.mjs [repetitions] [--quick] [--rows]   (default 7, quick 3)
//     --rows  prints JSON rows for scripts/bench.sh (progress on stderr)
import { chromium } from '@playwright/test';
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { request } from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { chromiumArgs, chromiumExecutable } from '../tests/chromium-launch.mjs';
import { measureAlternately } from './bench/alternating-rounds.mjs';
import { benchOptions, repoDir } from './bench/bench-options.mjs';
import { comparedRow, median, roundRatios, spreadOf } from './bench/bench-rows.mjs';
import { bundleBenchPage } from './bench/chromium-bench-page.mjs';

const { asRows, quick, counts, say } = benchOptions();
const repetitions = counts[0] ?? (quick ? 3 : 7);
const COURSE = '3';
const scratch = await mkdtemp(path.join(os.tmpdir(), 'quillorn-download-bench-'));

// The demo content server, on any free port, with its own data folder.
const server = spawn(path.join(repoDir, 'tools/content-server/start.sh'), ['--port', '0', '--data-dir', path.join(scratch, 'server'), '--quiet'], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
let serverOutput = '';
server.stdout.on('data', (chunk) => (serverOutput += chunk));
await new Promise((resolve, reject) => {
  server.stdout.on('data', () => serverOutput.includes('Press Ctrl+C to stop.') && resolve());
  server.once('exit', () => reject(new Error(`the content server ended:\n${serverOutput}`)));
});
const field = (name) => serverOutput.split('\n').map((line) => line.trim().split(/\s+/)).find((words) => words[0] === name)?.[1];
const baseUrl = field('base-url');
const origin = new URL(baseUrl).origin;
const certPem = await readFile(field('certificate'), 'utf8');
const account = JSON.parse(await readFile(path.join(repoDir, 'tools/content-server/demo-account.json'), 'utf8'));

function call(method, urlPath, body) {
  return new Promise((resolve, reject) => {
    const outgoing = request(new URL(urlPath, origin), { method, ca: certPem, agent: false, headers: body ? { 'Content-Type': 'application/json' } : {} }, (incoming) => {
      let text = '';
      incoming.on('data', (chunk) => (text += chunk));
      incoming.on('end', () => resolve(JSON.parse(text || 'null')));
    });
    outgoing.on('error', reject);
    outgoing.end(body ? JSON.stringify(body) : undefined);
  });
}
const token = (await call('POST', '/documents/api/auth/local', { identifier: account.email, password: account.password })).jwt;

// The bench page comes from a real loopback server (Chromium refuses loopback requests from
// a page that is not itself local) on an origin the content server accepts.
const script = await bundleBenchPage('scripts/bench/course-download-bench-page.ts', {
  define: { __QUILLORN_SERVER_URL__: JSON.stringify(baseUrl) },
});
const pageServer = createServer((incoming, outgoing) => {
  if (incoming.url === '/bench.js') return outgoing.writeHead(200, { 'Content-Type': 'text/javascript' }).end(script);
  outgoing.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><meta charset="utf-8"><script type="module" src="/bench.js"></script>');
});
await new Promise((resolve) => pageServer.listen(0, '127.0.0.1', resolve));
const pageUrl = `http://quillorn.localhost:${pageServer.address().port}/bench.html`;

const context = await chromium.launchPersistentContext(path.join(scratch, 'profile'), {
  executablePath: chromiumExecutable,
  args: chromiumArgs,
  ignoreHTTPSErrors: true,
});
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function freshPage() {
  const page = await context.newPage();
  await page.goto(pageUrl);
  await page.waitForFunction(() => typeof window.benchDownload === 'function');
  return page;
}

// One download with empty storage; the page is closed after, which closes its database.
async function measure(side) {
  const page = await freshPage();
  await page.evaluate(() => window.clearStorage());
  await page.close();
  // Lets the browser finish writing the previous measurement's data first.
  await pause(500);
  const measured = await freshPage();
  const ms = await measured.evaluate(([s, b, t, c]) => window.benchDownload(s, b, t, c), [side, baseUrl, token, COURSE]);
  return { ms, page: measured };
}

const files = (await call('GET', '/__control/media')).files.filter((file) => file.path.startsWith('/uploads/rivers/'));
say(`/usr/bin/chromium, on-disk profile, course ${COURSE} (${files.length} media files), ${repetitions} repetitions per side, alternating\n`);

const again = [];
let againRequests;
// Per re-download: requests to the API and to media files.
const againApiRequests = [];
const againMediaRequests = [];
const times = await measureAlternately(repetitions, ['portal', 'plain'], async (side, { warmUp }) => {
  const { ms, page } = await measure(side);
  if (side === 'portal' && !warmUp) {
    // Everything is held now: a re-download asks only for the bundle.
    await call('DELETE', '/__control/requests');
    again.push(await page.evaluate(([b, t, c]) => window.benchDownload('portal', b, t, c), [baseUrl, token, COURSE]));
    const { counts: requestCounts, mediaCounts } = await call('GET', '/__control/requests');
    againRequests = requestCounts;
    const total = (table) => Object.values(table ?? {}).reduce((sum, count) => sum + count, 0);
    againApiRequests.push(total(requestCounts));
    againMediaRequests.push(total(mediaCounts));
  }
  await page.close();
  return ms;
});

const ratios = roundRatios(times.portal, times.plain);
const fmt = (ms) => ms.toFixed(1).padStart(8);
say(`${'side'.padEnd(22)} ${'median'.padStart(8)} ${'min'.padStart(8)} ${'max'.padStart(8)}   (ms)`);
for (const [name, values] of [['portal download', times.portal], ['plain code', times.plain], ['re-download, all held', again]]) {
  say(`${name.padEnd(22)} ${fmt(median(values))} ${fmt(Math.min(...values))} ${fmt(Math.max(...values))}`);
}
say(`\nratio portal / plain: ${(median(times.portal) / median(times.plain)).toFixed(2)}x (medians); per repetition ${ratios.map((r) => r.toFixed(2)).join(' ')}; spread ${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)}`);
say(`requests of the last re-download: ${JSON.stringify(againRequests)}`);

if (asRows) {
  // Without a floor, the spread is relative to the median of ours.
  const alone = (measure, unit, values, aim) => {
    const middle = median(values);
    const spread = spreadOf(values);
    const row = { measure, unit, ours: middle, floor: null, ratio: null, spread: spread !== null && middle ? spread / middle : spread, aim };
    if (aim !== null) row.aimOn = 'ours';
    return row;
  };
  const rows = [
    comparedRow(`course download, ${files.length} media files, fresh storage (plain: same requests and writes)`, 'ms', times.portal, times.plain, 1.25),
    alone('course re-download, every file held', 'ms', again, null),
    // A re-download asks only for the bundle and no media file.
    alone('course re-download, every file held: API requests', 'requests', againApiRequests, 1),
    alone('course re-download, every file held: media requests', 'requests', againMediaRequests, 0),
  ];
  for (const row of rows) console.log(JSON.stringify(row));
}

await context.close();
pageServer.close();
server.kill('SIGTERM');
await rm(scratch, { recursive: true, force: true });
