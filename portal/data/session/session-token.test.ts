// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearToken, getToken, setToken } from './session-token';

describe('session token', () => {
  beforeEach(() => window.localStorage.clear());

  it('is absent at first and after clearing, also when clearing twice', async () => {
    expect(await getToken()).toBeNull();
    await setToken('jwt-1');
    await clearToken();
    await clearToken();
    expect(await getToken()).toBeNull();
    expect(window.localStorage.getItem('auth_token')).toBeNull();
  });

  it('is stored under "auth_token" exactly as given, and a second token replaces the first', async () => {
    await setToken('jwt-1');
    await setToken(' jwt-2 ');
    expect(await getToken()).toBe(' jwt-2 ');
    expect(window.localStorage.getItem('auth_token')).toBe(' jwt-2 ');
  });

  it('is read afresh, so a change made behind its back is seen at once', async () => {
    await setToken('jwt-1');
    window.localStorage.setItem('auth_token', 'jwt-from-elsewhere');
    expect(await getToken()).toBe('jwt-from-elsewhere');
    window.localStorage.removeItem('auth_token');
    expect(await getToken()).toBeNull();
  });

  it('treats an empty stored text as signed out', async () => {
    window.localStorage.setItem('auth_token', '');
    expect(await getToken()).toBeNull();
  });
});

// The desktop app: the shell's protected store behind the host API. Each test loads the
// module afresh, as a page load does.
describe('session token with the shell present', () => {
  type Module = typeof import('./session-token');
  let protectedStore: string | null;
  let hostCalls: string[];
  let failSet: boolean;

  const hostWindow = window as unknown as Record<string, unknown>;
  function installHost(storedHint: boolean | null | undefined) {
    hostWindow.__QUILLORN_HOST__ = {
      sessionToken: {
        get: async () => {
          hostCalls.push('get');
          return protectedStore;
        },
        set: async (token: string) => {
          hostCalls.push(`set ${token}`);
          if (failSet) throw new Error('the secret service refused');
          protectedStore = token;
          return null;
        },
        clear: async () => {
          hostCalls.push('clear');
          protectedStore = null;
          return null;
        },
      },
    };
    hostWindow.__QUILLORN_HOST_STATE__ = storedHint === undefined ? undefined : { sessionTokenStored: storedHint };
  }
  async function loadPage(): Promise<Module> {
    vi.resetModules();
    return import('./session-token');
  }

  beforeEach(() => {
    window.localStorage.clear();
    protectedStore = null;
    hostCalls = [];
    failSet = false;
  });
  afterEach(() => {
    delete hostWindow.__QUILLORN_HOST__;
    delete hostWindow.__QUILLORN_HOST_STATE__;
  });

  it('keeps the token in the shell only, reading it afresh every time', async () => {
    installHost(false);
    const token = await loadPage();
    await token.setToken('jwt-1');
    expect(window.localStorage.getItem('auth_token')).toBeNull();
    expect(await token.getToken()).toBe('jwt-1');
    protectedStore = 'changed-in-the-shell';
    expect(await token.getToken()).toBe('changed-in-the-shell');
    protectedStore = '';
    expect(await token.getToken()).toBeNull();
    await token.clearToken();
    expect(await token.getToken()).toBeNull();
    expect(hostCalls).toEqual(['set jwt-1', 'get', 'get', 'get', 'clear', 'get']);
  });

  it('moves a token an older build left in the page into the shell before the first read, and removes it', async () => {
    window.localStorage.setItem('auth_token', 'left-by-an-older-build');
    installHost(false);
    const token = await loadPage();
    // Read at once, without waiting for the move started at load.
    const read = token.getToken();
    void token.moveTokenFromPageStorage();
    expect(await read).toBe('left-by-an-older-build');
    expect(window.localStorage.getItem('auth_token')).toBeNull();
    expect(hostCalls).toEqual(['set left-by-an-older-build', 'get']);
  });

  it('keeps the page copy when the shell cannot take it, and sign-out removes it anyway', async () => {
    window.localStorage.setItem('auth_token', 'left-by-an-older-build');
    installHost(false);
    failSet = true;
    const token = await loadPage();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await token.moveTokenFromPageStorage();
    expect(window.localStorage.getItem('auth_token')).toBe('left-by-an-older-build');
    await token.clearToken();
    expect(window.localStorage.getItem('auth_token')).toBeNull();
  });

  it('gives the shell\'s hint once per page load, and none after the token changed', async () => {
    const cases: { hint: boolean | null | undefined; leftInPage: string | null; expected: boolean | null }[] = [
      { hint: true, leftInPage: null, expected: true },
      { hint: false, leftInPage: null, expected: false },
      { hint: false, leftInPage: 'old', expected: true },
      { hint: false, leftInPage: '', expected: false },
      { hint: null, leftInPage: null, expected: null },
      { hint: undefined, leftInPage: null, expected: null },
    ];
    for (const { hint, leftInPage, expected } of cases) {
      window.localStorage.clear();
      if (leftInPage !== null) window.localStorage.setItem('auth_token', leftInPage);
      installHost(hint);
      const token = await loadPage();
      expect(token.takeStoredTokenHint(), JSON.stringify({ hint, leftInPage })).toBe(expected);
      expect(token.takeStoredTokenHint()).toBeNull();
    }

    installHost(true);
    const token = await loadPage();
    await token.clearToken();
    expect(token.takeStoredTokenHint()).toBeNull();
    expect(hostCalls).not.toContain('get');
  });

  it('gives no hint in a plain browser', async () => {
    window.localStorage.setItem('auth_token', 'jwt');
    const token = await loadPage();
    expect(token.takeStoredTokenHint()).toBeNull();
  });
});
