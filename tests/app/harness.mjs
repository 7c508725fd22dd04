// Launches the desktop app for a test through WebKitWebDriver and ends it afterwards.
// Each launch gets a home folder of the test's own; a test may launch twice with the
// same folder to see what survives a restart.

import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Session } from './webdriver.mjs';

export const root = resolve(import.meta.dirname, '../..');
export const testApp = join(root, 'build/shell/quillorn-webdriver');
export const releaseApp = join(root, 'build/shell/quillorn');
export const closeWindowTool = join(root, 'build/shell/tests/close-window');
export const appOrigin = 'quillorn://app.localhost';
export const artifacts = join(root, 'tests/artifacts/app');
const launcher = join(root, 'tests/app/launch-app.sh');
const picturesWanted = process.env.QUILLORN_APP_SCREENSHOTS === '1';

export function driverUrl() {
  const url = process.env.QUILLORN_WEBDRIVER_URL;
  if (!url) throw new Error('QUILLORN_WEBDRIVER_URL is not set: run the tests through tests/app/run.sh');
  return url;
}

export function makeHome() {
  return mkdtempSync(join(tmpdir(), 'quillorn-app-test-'));
}

export async function waitFor(check, { timeoutMs = 10_000, what = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

export class RunningApp {
  constructor(session, home) {
    this.session = session;
    this.home = home;
  }

  // `driver` is the WebDriver to launch through: the run's own unless a test brings another
  // (one inside a network namespace, say).
  static async launch(home = makeHome(), { app = testApp, driver = driverUrl() } = {}) {
    for (const name of ['app.status', 'app.pid']) {
      if (existsSync(join(home, name))) writeFileSync(join(home, name), '');
    }
    const session = await Session.create(driver, {
      'webkitgtk:browserOptions': { binary: launcher, args: [home, app] },
    });
    const running = new RunningApp(session, home);
    await running.waitForPortal();
    return running;
  }

  // The portal is up once its bundle has rendered into #root.
  waitForPortal() {
    return waitFor(
      async () => {
        try {
          return await this.session.execute('return document.readyState === "complete" && document.querySelector("#root > *") !== null');
        } catch {
          return false;
        }
      },
      { what: 'the portal to render' },
    );
  }

  exitStatus() {
    const file = join(this.home, 'app.status');
    if (!existsSync(file)) return null;
    const text = readFileSync(file, 'utf8').trim();
    return text === '' ? null : Number(text);
  }

  log() {
    const file = join(this.home, 'app.log');
    return existsSync(file) ? readFileSync(file, 'utf8') : '';
  }

  // Closes the window the way WebDriver does and returns the app's exit status.
  async close() {
    await this.session.closeWindow().catch(() => {});
    const ended = await waitFor(() => this.exitStatus() !== null && { status: this.exitStatus() }, {
      what: 'the app to exit',
      timeoutMs: 15_000,
    }).catch(() => ({ status: null }));
    await this.session.delete().catch(() => {});
    return ended.status;
  }

  // For after a failed test: make sure nothing of this launch stays behind.
  async end() {
    await this.session.delete().catch(() => {});
    if (this.exitStatus() !== null) return;
    const pidFile = join(this.home, 'app.pid');
    const pid = existsSync(pidFile) ? Number(readFileSync(pidFile, 'utf8').trim()) : 0;
    if (pid > 0) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {}
      await waitFor(() => this.exitStatus() !== null, { what: 'the app to end', timeoutMs: 10_000 }).catch(() => {});
    }
  }

  // Pictures for people to look at, kept in tests/artifacts/app; no check reads them, so
  // they are taken only when QUILLORN_APP_SCREENSHOTS=1 asks for them.
  async screenshot(name) {
    if (!picturesWanted) return null;
    mkdirSync(artifacts, { recursive: true });
    const file = join(artifacts, `${name}.png`);
    writeFileSync(file, await this.session.screenshotPng());
    return file;
  }

  // The window's picture lags the page by a few frames (and the PDF display draws on its own):
  // let frames pass before taking one. Only pictures wait like this; no check may rely on it.
  async screenshotWhenDrawn(name) {
    if (!picturesWanted) return null;
    await sleep(1_500);
    return this.screenshot(name);
  }
}

// Runs an executable directly (no driver) and collects how it ended.
export function runDirectly(executable, env, { timeoutMs = 20_000 } = {}) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(executable, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.stdout.resume();
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${executable} did not end within ${timeoutMs} ms; stderr: ${stderr}`));
    }, timeoutMs);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolvePromise({ code, signal, stderr });
    });
  });
}

// A session bus of the test's own, as a desktop session has one. Apps launched with
// `useSessionBus(home, bus)` join it. It starts no services on demand (the system's
// service files would start them in the test process's own home): a test that wants a
// desktop service starts it itself (startSecretService).
export async function startSessionBus() {
  const folder = mkdtempSync(join(tmpdir(), 'quillorn-bus-'));
  const config = join(folder, 'session.conf');
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN" "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  const bus = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--nopidfile', '--print-address=1'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  bus.stdout.on('data', (chunk) => (output += chunk));
  const address = await waitFor(() => output.includes('\n') && output.trim(), { what: 'the session bus to start' });
  return {
    address,
    async stop() {
      if (bus.exitCode !== null || bus.signalCode !== null) return;
      bus.kill('SIGTERM');
      await new Promise((resolvePromise) => bus.once('exit', resolvePromise));
    },
  };
}

// The desktop's secret service on a test's bus: a keyring daemon unlocked with an empty
// password, keeping its keyrings in a folder of its own (never the app's data folder).
export async function startSecretService(bus, folder) {
  mkdirSync(folder, { recursive: true });
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env: { PATH: process.env.PATH, HOME: folder, XDG_DATA_HOME: join(folder, 'data'), XDG_RUNTIME_DIR: folder, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: ['pipe', 'ignore', 'inherit'],
  });
  keyring.stdin.end('\n');
  await waitFor(() => busHasOwner(bus, 'org.freedesktop.secrets'), { what: 'the secret service to start' });
  return {
    async stop() {
      if (keyring.exitCode !== null || keyring.signalCode !== null) return;
      keyring.kill('SIGTERM');
      await new Promise((resolvePromise) => keyring.once('exit', resolvePromise));
    },
  };
}

// Whether a service has taken its name on the bus yet.
function busHasOwner(bus, name) {
  return new Promise((resolvePromise) => {
    const ask = spawn('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', name], {
      env: { PATH: process.env.PATH, DBUS_SESSION_BUS_ADDRESS: bus.address },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let answer = '';
    ask.stdout.on('data', (chunk) => (answer += chunk));
    ask.on('exit', () => resolvePromise(answer.includes('true')));
  });
}

// The accessibility bus on a test's session bus, as a desktop session has it: apps on
// that bus publish their accessibility tree there. It is told of no display, so it marks
// none, and apps of other tests on the same display never look for it.
export async function startAccessibilityBus(bus) {
  const launcher = spawn('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], {
    env: { PATH: process.env.PATH, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: ['ignore', 'ignore', 'ignore'],
  });
  await waitFor(() => busHasOwner(bus, 'org.a11y.Bus'), { what: 'the accessibility bus to start' });
  return {
    async stop() {
      if (launcher.exitCode !== null || launcher.signalCode !== null) return;
      launcher.kill('SIGTERM');
      await new Promise((resolvePromise) => launcher.once('exit', resolvePromise));
    },
  };
}

// Keys and pointer through the X server's own input, as a student's keyboard and mouse
// reach the window.
export function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

// Runs one of the accessibility-tree readers in tests/app/support against the app on the
// test's session bus, and gives the JSON it printed.
export function readAccessibilityTree(bus, reader) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn('/usr/bin/python3', [join(root, 'tests/app/support', reader), 'quillorn'], {
      env: { PATH: process.env.PATH, DBUS_SESSION_BUS_ADDRESS: bus.address },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolvePromise(JSON.parse(output)) : reject(new Error(`${reader} ended with ${code}`))));
  });
}

// Moves inside the loaded portal, as one of its links would; it needs no server.
export function goInside(session, path) {
  return session.execute('history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate"));', [path]);
}

export function useSessionBus(home, bus) {
  writeFileSync(join(home, 'launch.env'), `export DBUS_SESSION_BUS_ADDRESS='${bus.address}'\n`);
}

// The environment launch-app.sh gives the app, for starting it a second time directly.
export function appEnvironment(home, extra = {}) {
  return {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    ...extra,
  };
}
