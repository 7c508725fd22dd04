#!/usr/bin/env node
// Measures the course download of the portal against plain code doing the same requests and
// writes (the bundle, one transaction for its records, every media file into the response
// cache and the media table), in Debian's Chromium against the demo content server's large
// course. Also times a re-download where every file is held and counts its requests.
// Not a test: the figures vary with the machine; the ratio of two sides measured
// alternately in the same run is what counts.
//
//   node scripts/bench-course-download.mjs [repetitions]   (default 7)
import { chromium } from '@playwright/test';
import { build } from 'esbuild';
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { request } from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumArgs, chromiumExecutable } from '../tests/chromium-launch.mjs';

const repoDir = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const repetitions = Number(process.argv[2] ?? 7);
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
const bundled = await build({
  entryPoints: [path.join(repoDir, 'scripts/bench/course-download-bench-page.ts')],
  bundle: true,
  format: 'esm',
  target: ['es2022', 'chrome110'],
  minify: true,
  write: false,
  define: { __QUILLORN_SERVER_URL__: JSON.stringify(baseUrl) },
  logLevel: 'warning',
});
const script = bundled.outputFiles[0].text;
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

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const files = (await call('GET', '/__control/media')).files.filter((file) => file.path.startsWith('/uploads/rivers/'));
console.log(`/usr/bin/chromium, on-disk profile, course ${COURSE} (${files.length} media files), ${repetitions} repetitions per side, alternating\n`);

// One unmeasured round each, so that first-use costs hit neither side.
for (const side of ['plain', 'portal']) (await measure(side)).page.close();

const times = { portal: [], plain: [] };
const again = [];
let againRequests;
for (let repetition = 0; repetition < repetitions; repetition += 1) {
  const order = repetition % 2 === 0 ? ['portal', 'plain'] : ['plain', 'portal'];
  for (const side of order) {
    const { ms, page } = await measure(side);
    times[side].push(ms);
    if (side === 'portal') {
      // Everything is held now: a re-download asks only for the bundle.
      await call('DELETE', '/__control/requests');
      again.push(await page.evaluate(([b, t, c]) => window.benchDownload('portal', b, t, c), [baseUrl, token, COURSE]));
      const { counts } = await call('GET', '/__control/requests');
      againRequests = counts;
    }
    await page.close();
  }
}

const ratios = times.portal.map((ms, i) => ms / times.plain[i]);
const fmt = (ms) => ms.toFixed(1).padStart(8);
console.log(`${'side'.padEnd(22)} ${'median'.padStart(8)} ${'min'.padStart(8)} ${'max'.padStart(8)}   (ms)`);
for (const [name, values] of [['portal download', times.portal], ['plain code', times.plain], ['re-download, all held', again]]) {
  console.log(`${name.padEnd(22)} ${fmt(median(values))} ${fmt(Math.min(...values))} ${fmt(Math.max(...values))}`);
}
console.log(`\nratio portal / plain: ${(median(times.portal) / median(times.plain)).toFixed(2)}x (medians); per repetition ${ratios.map((r) => r.toFixed(2)).join(' ')}; spread ${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)}`);
console.log(`requests of the last re-download: ${JSON.stringify(againRequests)}`);

await context.close();
pageServer.close();
server.kill('SIGTERM');
await rm(scratch, { recursive: true, force: true });
