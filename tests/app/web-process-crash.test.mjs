import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { RunningApp, waitFor } from './harness.mjs';
import { webViewCases } from './support/web-view-cases.mjs';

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

const reloadLines = () => app.log().split('\n').filter((line) => line.endsWith("the page's process ended unexpectedly; reloading the page"));
const processStarts = () => app.log().split('\n').filter((line) => line.includes('RemoteInspector failed to connect to inspector server')).length;
const givenUpLines = () => app.log().split('\n').filter((line) => line.endsWith("the page's process ended twice within 10 seconds; not reloading it again"));

// WebDriver ends its session when the page's process dies, so what follows is seen from
// outside: the app says what it does, and a new web process takes the old one's place.
// The shared table's crash loop: the first crash reloads, one soon after it does not.
test('a crashed page process is replaced and the page reloaded, but not in a loop', async () => {
  const { crashes, reloads } = webViewCases.crashLoop;
  assert.ok(crashes > reloads);
  const appPid = Number(readFileSync(join(app.home, 'app.pid'), 'utf8'));
  const firstCrashAt = Date.now();
  for (let crash = 1; crash <= crashes; ++crash) {
    const processStartsBefore = processStarts();
    const victims = webProcesses(appPid);
    assert.ok(victims.length > 0, `the app has a web process before crash ${crash}`);
    for (const pid of victims) process.kill(pid, 'SIGKILL');
    await waitFor(() => reloadLines().length + givenUpLines().length === crash, { what: `the app to answer crash ${crash}` }).catch((error) =>
      assert.fail(`${error.message}; killed ${victims.join(' ')}\n${app.log()}`),
    );
    if (crash <= reloads) {
      const replacements = await waitFor(() => {
        const now = webProcesses(appPid).filter((pid) => !victims.includes(pid));
        return now.length > 0 && now;
      }, { what: `a new web process after crash ${crash}` });
      assert.ok(replacements.length > 0);
      // WebKit ends the whole app when a web process dies before it has told the app its
      // process id, so the next crash waits until the new one is through its start: it then
      // tries the inspector address the test driver gave the app (with nobody listening
      // there, it says so on standard error, once per web process).
      await waitFor(() => processStarts() > processStartsBefore, { what: `the new web process to finish starting after crash ${crash}` }).catch(
        (error) => assert.fail(`${error.message}\n${app.log()}`),
      );
    }
  }
  // The loop rule counts crashes within its interval: had this run been slower than that,
  // the last crash would rightly have reloaded again.
  assert.ok(Date.now() - firstCrashAt < 10_000, 'the crashes came within the loop interval');
  assert.equal(reloadLines().length, reloads, app.log());
  assert.equal(givenUpLines().length, crashes - reloads, app.log());
  assert.equal(app.exitStatus(), null, 'the app itself keeps running');
});
