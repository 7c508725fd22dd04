// @vitest-environment happy-dom
import { render } from 'preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { QueryCache } from '../../data/query/query-cache';
import { QueryCacheProvider } from '../../data/query/query-cache-provider';
import { App } from '../App';
import { Router } from '../router/Router';
import { goToFirstScreen } from './first-screen';

vi.mock('../../data/server/server-calls', () => ({ fetchCourses: vi.fn(async () => Promise.reject(new Error('Network Error'))) }));

// Effects that wait for a frame run from an animation frame or a timer; microtasks run
// before the page paints. Only microtasks are let through here, so whatever shows now is
// what the first frame shows.
async function untilBeforeTheFirstFrame() {
  for (let i = 0; i < 20; i += 1) await new Promise<void>((resolve) => queueMicrotask(resolve));
}

let container: HTMLElement | null = null;
let unmount: (() => void) | null = null;
afterEach(() => {
  if (unmount) unmount();
  else if (container) render(null, container);
  unmount = null;
  container?.remove();
  container = null;
  window.localStorage.clear();
  delete hostWindow.__QUILLORN_HOST__;
  delete hostWindow.__QUILLORN_HOST_STATE__;
});

const hostWindow = window as unknown as Record<string, unknown>;

function startPortalAt(path: string) {
  window.history.replaceState(null, '', path);
  container = document.createElement('div');
  document.body.append(container);
  render(
    <QueryCacheProvider cache={new QueryCache()}>
      <Router>
        <App />
      </Router>
    </QueryCacheProvider>,
    container,
  );
  return container;
}

describe('the first frame of the portal', () => {
  it.each([
    ['/', null, '/login', 'h1.sign-in__heading'],
    ['/courses/abc', null, '/login', 'h1.sign-in__heading'],
    ['/', 'jwt', '/courses', '[data-route="courses"]'],
    ['/progress', 'jwt', '/progress', '[data-route="progress"]'],
  ])('at %s with token %s shows %s already (no empty frame first)', async (path, token, shownPath, selector) => {
    if (token) window.localStorage.setItem('auth_token', token);
    const page = startPortalAt(path);
    await untilBeforeTheFirstFrame();
    expect(window.location.pathname).toBe(shownPath);
    expect(page.querySelector(selector)).not.toBeNull();
  });
});

// In the desktop app the shell says before the page's scripts run whether a session is
// stored. The page then goes to its first screen before rendering, so the render made
// while the bundle runs already draws it: no microtask, no second render.
describe('the first render in the desktop app', () => {
  function shellSays(stored: boolean) {
    hostWindow.__QUILLORN_HOST__ = {
      sessionToken: { get: async () => (stored ? 'jwt' : null), set: async () => null, clear: async () => null },
    };
    hostWindow.__QUILLORN_HOST_STATE__ = { sessionTokenStored: stored };
  }

  // A page load: every module afresh, so the shell's hint has not been taken yet.
  async function loadPortal() {
    vi.resetModules();
    const [{ render: renderPage }, { App: FreshApp }, { Router: FreshRouter }, { QueryCache: FreshCache }, { QueryCacheProvider: FreshProvider }, first] = await Promise.all([
      import('preact'),
      import('../App'),
      import('../router/Router'),
      import('../../data/query/query-cache'),
      import('../../data/query/query-cache-provider'),
      import('./first-screen'),
    ]);
    return {
      goToFirstScreen: first.goToFirstScreen,
      start() {
        container = document.createElement('div');
        document.body.append(container);
        renderPage(
          <FreshProvider cache={new FreshCache()}>
            <FreshRouter>
              <FreshApp />
            </FreshRouter>
          </FreshProvider>,
          container,
        );
        const page = container;
        unmount = () => renderPage(null, page);
        return page;
      },
    };
  }

  it.each([
    ['/', false, '/login', 'h1.sign-in__heading'],
    ['/courses/abc', false, '/login', 'h1.sign-in__heading'],
    ['/login', false, '/login', 'h1.sign-in__heading'],
    ['/', true, '/courses', '[data-route="courses"]'],
    ['/progress', true, '/progress', '[data-route="progress"]'],
    ['/login', true, '/login', 'h1.sign-in__heading'],
  ])('at %s with a stored session %s draws %s at once', async (path, stored, shownPath, selector) => {
    shellSays(stored);
    window.history.replaceState(null, '', path);
    const portal = await loadPortal();
    portal.goToFirstScreen();
    const page = portal.start();
    expect(window.location.pathname).toBe(shownPath);
    expect(page.querySelector(selector)).not.toBeNull();
  });

  it('leaves the path alone in a plain browser, where the guard decides', () => {
    window.history.replaceState(null, '', '/progress');
    goToFirstScreen();
    expect(window.location.pathname).toBe('/progress');
    const page = startPortalAt('/progress');
    expect(page.querySelector('[data-route]')).toBeNull();
  });
});
