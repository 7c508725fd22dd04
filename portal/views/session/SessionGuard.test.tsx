// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QueryCache } from '../../data/query/query-cache';
import { QueryCacheProvider } from '../../data/query/query-cache-provider';
import { getToken, takeStoredTokenHint } from '../../data/session/session-token';
import { App } from '../App';
import { navigate } from '../router/history';
import { Router } from '../router/Router';

vi.mock('../../data/session/session-token', async (importOriginal) => {
  const real = await importOriginal<typeof import('../../data/session/session-token')>();
  return { ...real, getToken: vi.fn(real.getToken), takeStoredTokenHint: vi.fn((): boolean | null => null) };
});
// The course list asks the content server; these tests never reach one.
vi.mock('../../data/server/server-calls', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../data/server/server-calls')>()),
  fetchCourses: vi.fn(async () => Promise.reject(new Error('Network Error'))),
}));

afterEach(cleanup);

// A session as a sign-in leaves it: the account beside the token.
function signedIn() {
  window.localStorage.setItem('auth_account', '1');
  window.localStorage.setItem('auth_token', 'jwt');
}

function renderPortalAt(path: string) {
  window.history.replaceState(null, '', path);
  return render(
    <QueryCacheProvider cache={new QueryCache()}>
      <Router>
        <App />
      </Router>
    </QueryCacheProvider>,
  );
}

// Lets the guard's asynchronous token read finish.
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

describe('SessionGuard', () => {
  beforeEach(() => {
    window.localStorage.clear();
    vi.mocked(getToken).mockClear();
    vi.mocked(takeStoredTokenHint).mockClear();
  });

  it('without a token shows nothing and replaces the guarded path with /login', async () => {
    const entries = window.history.length;
    const { container } = renderPortalAt('/courses/abc');
    expect(container.querySelector('header')).toBeNull();
    await settle();
    expect(window.location.pathname).toBe('/login');
    expect(window.history.length).toBe(entries);
    expect(container.querySelector('h1')?.textContent).toBe('Sign in');
  });

  it('with a token shows the frame, and reads the token once while moving between guarded routes', async () => {
    signedIn();
    const { container } = renderPortalAt('/courses');
    await settle();
    expect(container.querySelector('[data-route="courses"]')).not.toBeNull();

    window.localStorage.removeItem('auth_token');
    act(() => navigate('/courses/abc/lessons/l1'));
    act(() => navigate('/progress'));
    await settle();
    expect(container.querySelector('[data-route="progress"]')).not.toBeNull();
    expect(getToken).toHaveBeenCalledTimes(1);
  });

  it('decides anew when the guarded layout is shown again after sign-in or an unmatched path', async () => {
    signedIn();
    const { container } = renderPortalAt('/login');
    act(() => navigate('/courses'));
    await settle();
    expect(container.querySelector('[data-route="courses"]')).not.toBeNull();

    act(() => navigate('/nowhere'));
    expect(container.innerHTML).toBe('');
    window.localStorage.removeItem('auth_token');
    act(() => navigate('/progress'));
    await settle();
    expect(window.location.pathname).toBe('/login');
  });

  it('does not redirect once the student has left before the token was read', async () => {
    renderPortalAt('/courses');
    // Leave before the read settles: the stale decision must not pull the student to /login.
    act(() => navigate('/nowhere'));
    await settle();
    expect(window.location.pathname).toBe('/nowhere');
  });

  // Sessions stored before accounts were kept: the student signs in again, once.
  it.each([
    ['read from the storage', null],
    ['told by the shell', true],
  ] as const)('a token without an account (%s) ends the session and goes to /login', async (_case, hint) => {
    window.localStorage.setItem('auth_token', 'jwt-from-before');
    vi.mocked(takeStoredTokenHint).mockReturnValueOnce(hint);
    const { container } = renderPortalAt('/progress');
    await settle();
    expect(window.location.pathname).toBe('/login');
    expect(container.querySelector('header')).toBeNull();
    expect(window.localStorage.getItem('auth_token')).toBeNull();
  });

  it('treats a storage that cannot be read as signed out', async () => {
    signedIn();
    vi.mocked(getToken).mockRejectedValueOnce(new Error('storage unavailable'));
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    renderPortalAt('/progress');
    await settle();
    expect(window.location.pathname).toBe('/login');
    expect(logged).toHaveBeenCalled();
    logged.mockRestore();
  });

  it('"/" with a token redirects to /courses, replacing the entry', async () => {
    signedIn();
    const entries = window.history.length;
    const { container } = renderPortalAt('/');
    await settle();
    expect(window.location.pathname).toBe('/courses');
    expect(window.history.length).toBe(entries);
    expect(container.querySelector('[data-route="courses"]')).not.toBeNull();
  });

  // In the desktop app the shell says before the page's scripts run whether a token is
  // stored: the first decision then needs no read, and the first frame is the right one.
  it('goes by the shell\'s hint at the first decision after a page load, without reading the token', () => {
    const cases = [
      { hint: true, path: '/courses', shown: '[data-route="courses"]' },
      { hint: false, path: '/login', shown: 'form' },
    ];
    for (const { hint, path, shown } of cases) {
      cleanup();
      vi.mocked(takeStoredTokenHint).mockReturnValueOnce(hint);
      // Deliberately the opposite in the page's storage: the hint alone decides.
      if (hint) {
        window.localStorage.removeItem('auth_token');
        window.localStorage.setItem('auth_account', '1');
      } else signedIn();
      const { container } = renderPortalAt('/courses');
      // No waiting: decided within the first render.
      expect(window.location.pathname, String(hint)).toBe(path);
      expect(container.querySelector(shown), String(hint)).not.toBeNull();
    }
    expect(getToken).not.toHaveBeenCalled();
  });
});
