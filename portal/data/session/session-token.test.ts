// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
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
