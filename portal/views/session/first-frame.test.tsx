// @vitest-environment happy-dom
import { render } from 'preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { QueryCache } from '../../data/query/query-cache';
import { QueryCacheProvider } from '../../data/query/query-cache-provider';
import { App } from '../App';
import { Router } from '../router/Router';

vi.mock('../../data/server/server-calls', () => ({ fetchCourses: vi.fn(async () => Promise.reject(new Error('Network Error'))) }));

// Effects that wait for a frame run from an animation frame or a timer; microtasks run
// before the page paints. Only microtasks are let through here, so whatever shows now is
// what the first frame shows.
async function untilBeforeTheFirstFrame() {
  for (let i = 0; i < 20; i += 1) await new Promise<void>((resolve) => queueMicrotask(resolve));
}

let container: HTMLElement | null = null;
afterEach(() => {
  if (container) render(null, container);
  container?.remove();
  container = null;
  window.localStorage.clear();
});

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
    if (token) {
      window.localStorage.setItem('auth_account', '1');
      window.localStorage.setItem('auth_token', token);
    }
    const page = startPortalAt(path);
    await untilBeforeTheFirstFrame();
    expect(window.location.pathname).toBe(shownPath);
    expect(page.querySelector(selector)).not.toBeNull();
  });
});
