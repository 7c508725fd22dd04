// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { endSession, onSessionEnd, type SessionEndCause } from './session-end';
import { captureSession, currentAccount, isCurrentSession, rememberAccount } from './session-account';
import { getToken, setToken } from './session-token';

describe('ending a session', () => {
  const stops: Array<() => void> = [];
  beforeEach(() => window.localStorage.clear());
  afterEach(() => {
    for (const stop of stops.splice(0)) stop();
    vi.restoreAllMocks();
  });

  it.each<SessionEndCause>(['signed-out', 'rejected'])('%s: the token is gone before every listener hears of it', async (cause) => {
    await setToken('jwt-of-the-first-student');
    const heard: Array<[SessionEndCause, string | null]> = [];
    stops.push(onSessionEnd((why) => heard.push([why, window.localStorage.getItem('auth_token')])));
    stops.push(onSessionEnd((why) => heard.push([why, window.localStorage.getItem('auth_token')])));
    await endSession(cause);
    expect(heard).toEqual([
      [cause, null],
      [cause, null],
    ]);
    expect(await getToken()).toBeNull();
  });

  it('forgets the account at once, so work captured under the session is no longer current', async () => {
    rememberAccount('1');
    await setToken('jwt');
    const captured = captureSession()!;
    expect(isCurrentSession(captured)).toBe(true);
    const ending = endSession('signed-out');
    // Before the token is even gone.
    expect(currentAccount()).toBeNull();
    expect(isCurrentSession(captured)).toBe(false);
    await ending;
    // The same student signing in again starts another session.
    rememberAccount('1');
    expect(isCurrentSession(captured)).toBe(false);
    expect(isCurrentSession(captureSession()!)).toBe(true);
  });

  it('a failing listener does not keep the others from forgetting', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const heard: string[] = [];
    stops.push(
      onSessionEnd(() => {
        throw new Error('listener broke');
      }),
    );
    stops.push(onSessionEnd(() => heard.push('second')));
    await endSession('signed-out');
    expect(heard).toEqual(['second']);
  });

  it('listeners hear of it even when the token cannot be removed, and the failure reaches the caller', async () => {
    vi.spyOn(window.localStorage, 'removeItem').mockImplementation(() => {
      throw new Error('storage refused');
    });
    const heard: SessionEndCause[] = [];
    stops.push(onSessionEnd((cause) => heard.push(cause)));
    await expect(endSession('rejected')).rejects.toThrow('storage refused');
    expect(heard).toEqual(['rejected']);
  });

  it('a listener that stopped listening hears nothing', async () => {
    const heard: SessionEndCause[] = [];
    const stop = onSessionEnd((cause) => heard.push(cause));
    stop();
    await endSession('signed-out');
    expect(heard).toEqual([]);
  });
});
