import { closeSync, openSync, rmSync, statSync, utimesSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';

export interface FileLockTimes {
  waitMs: number; // give up waiting after this long
  staleMs: number; // a lock untouched this long was left by a killed process
  pollMs: number;
  heartbeatMs: number; // how often the holder touches the lock, so long work is not taken for dead
  what: string; // named in the timeout error
}

// Runs `body` while holding a lock file beside the files it makes, so that two servers
// starting at once (a test run beside a demo) do not each write half of them. A lock left
// behind by a killed process is taken over once it is stale.
export async function withFileLock<T>(lockPath: string, times: FileLockTimes, body: () => T | Promise<T>): Promise<T> {
  const deadline = Date.now() + times.waitMs;
  for (;;) {
    try {
      closeSync(openSync(lockPath, 'wx', 0o600));
      break;
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== 'EEXIST') throw error;
      let age = 0;
      try {
        age = Date.now() - statSync(lockPath).mtimeMs;
      } catch {
        continue; // released between our two looks
      }
      if (age > times.staleMs) {
        rmSync(lockPath, { force: true });
        continue;
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${times.what}`);
      await sleep(times.pollMs);
    }
  }
  const heartbeat = setInterval(() => {
    try {
      const now = new Date();
      utimesSync(lockPath, now, now);
    } catch {
      // Taken over after all; the holder's rename at the end still leaves one whole set.
    }
  }, times.heartbeatMs);
  heartbeat.unref();
  try {
    return await body();
  } finally {
    clearInterval(heartbeat);
    rmSync(lockPath, { force: true });
  }
}
