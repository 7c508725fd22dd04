// Starts an installed app (which has no automation), waits until its first frame is on the
// screen (the sign-in card: white on the page colour), closes the window as a window
// manager would and expects the app to end with status 0. Needs a display.
// usage: node scripts/package/first-frame.mjs EXECUTABLE
import { execFile, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

const root = path.dirname(path.dirname(path.dirname(fileURLToPath(import.meta.url))));
const executable = process.argv[2];
const tools = path.join(root, 'build/shell/tests');
const pageColour = /--color-page:\s*(#[0-9a-f]{6})/i.exec(readFileSync(path.join(root, 'portal/views/style/tokens.css'), 'utf8'))[1].toLowerCase();
const run = promisify(execFile);

const app = spawn(executable, [], { stdio: ['ignore', 'ignore', 'pipe'] });
let stderr = '';
app.stderr.on('data', (chunk) => (stderr += chunk));
const ended = new Promise((resolve) => app.once('exit', (code, signal) => resolve({ code, signal })));

let lastReadError = '';
async function cardShown() {
  let stdout;
  try {
    ({ stdout } = await run(path.join(tools, 'window-pixels'), ['Quillorn']));
  } catch (error) {
    // The window can be between states while the app starts; the deadline decides.
    lastReadError = error.message;
    return false;
  }
  const colours = stdout.trim().split('\n').slice(1).map((line) => line.split(' '));
  return colours[0]?.[0] === pageColour && colours.some(([colour, count]) => colour === '#ffffff' && Number(count) > 10_000);
}

try {
  const deadline = Date.now() + 60_000;
  while (!(await cardShown())) {
    if (app.exitCode !== null || app.signalCode !== null) throw new Error(`the app ended before its first frame: ${stderr}`);
    if (Date.now() > deadline) throw new Error(`no first frame within 60 s${lastReadError && ` (last read: ${lastReadError})`}`);
    await sleep(100);
  }
  await run(path.join(tools, 'close-window'), ['Quillorn']);
  const status = await ended;
  if (status.code !== 0) throw new Error(`the app ended with ${JSON.stringify(status)}: ${stderr}`);
} catch (error) {
  console.error(`first-frame: ${error.message}`);
  app.kill('SIGTERM');
  process.exit(1);
}
