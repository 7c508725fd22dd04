import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { RunningApp, waitFor } from './harness.mjs';

let app;
before(async () => {
  app = await RunningApp.launch();
});
after(async () => {
  await app?.end();
});

// The app's web content processes: every descendant named WebKitWebProcess.
function webProcesses(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const isDescendant = (candidate) => {
    for (let current = parents.get(candidate); current; current = parents.get(current)) if (current === pid) return true;
    return false;
  };
  return [...parents.keys()].filter((candidate) => {
    try {
      return isDescendant(candidate) && readFileSync(`/proc/${candidate}/comm`, 'utf8').startsWith('WebKitWebProces');
    } catch {
      return false;
    }
  });
}

// WebDriver ends its session when the page's process dies, so what follows is seen from
// outside: the app says it reloads, and a new web process takes the old one's place.
test('a crashed page process is replaced and the page reloaded', async () => {
  await app.session.execute('window.__beforeCrash = true');
  const appPid = Number(readFileSync(join(app.home, 'app.pid'), 'utf8'));
  const victims = webProcesses(appPid);
  assert.ok(victims.length > 0, 'the app has a web process');
  for (const pid of victims) process.kill(pid, 'SIGKILL');

  const replacements = await waitFor(() => {
    const now = webProcesses(appPid).filter((pid) => !victims.includes(pid));
    return now.length > 0 && now;
  }, { what: 'a new web process' });
  assert.ok(replacements.length > 0);
  assert.match(app.log(), /the page's process ended unexpectedly; reloading the page/);
  assert.equal(app.exitStatus(), null, 'the app itself keeps running');
});
