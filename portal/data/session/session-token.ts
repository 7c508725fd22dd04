// The session token: the bearer token the content server issued at sign-in. In the
// desktop app the shell keeps it protected at rest (the desktop's secret service, or a
// file only the student can read) and the page reaches it through the host API; in a
// plain browser it lives in the page's persistent key-value storage. Nothing is cached
// in memory, so every reader sees a token stored or removed a moment ago.

const TOKEN_KEY = 'auth_token';

// The shell's session token service, as its bridge offers it to the page.
interface HostSessionToken {
  get(): Promise<string | null>;
  set(token: string): Promise<unknown>;
  clear(): Promise<unknown>;
}

interface HostWindow {
  __QUILLORN_HOST__?: { sessionToken?: HostSessionToken };
  // Set by the shell before the page's scripts run: whether a token is stored (null
  // while the shell does not know yet). Never the token itself.
  __QUILLORN_HOST_STATE__?: { sessionTokenStored?: boolean | null };
}

function hostTokenStore(): HostSessionToken | null {
  return (window as HostWindow).__QUILLORN_HOST__?.sessionToken ?? null;
}

let moved: Promise<void> | null = null;
let hintTaken = false;

// A token an older build left in the page's storage moves into the shell's protected
// store, once per page load, before anyone reads the token. Called at start; every
// operation below waits for it as well. If the shell cannot take the token, it stays in
// the page's storage for the next start rather than being lost.
export function moveTokenFromPageStorage(): Promise<void> {
  const host = hostTokenStore();
  if (!host) return Promise.resolve();
  moved ??= (async () => {
    const left = window.localStorage.getItem(TOKEN_KEY);
    if (left === null) return;
    if (left) await host.set(left);
    window.localStorage.removeItem(TOKEN_KEY);
  })().catch((error: unknown) => {
    console.error('moving the session token into protected storage failed:', error);
  });
  return moved;
}

// For the session guard's first decision after a page load only: whether a token is
// stored, as the shell said before the page's scripts ran, so that decision needs no
// call to the host before the first frame. null when there is nothing to go by: in a
// plain browser, on any later call, or once the token has been set or cleared.
export function takeStoredTokenHint(): boolean | null {
  if (hintTaken) return null;
  hintTaken = true;
  if (!hostTokenStore()) return null;
  const stored = (window as HostWindow).__QUILLORN_HOST_STATE__?.sessionTokenStored;
  if (typeof stored !== 'boolean') return null;
  // A token about to be moved out of the page's storage counts as stored.
  return stored || Boolean(window.localStorage.getItem(TOKEN_KEY));
}

// An empty text is as good as no token: it must never count as signed in.
export async function getToken(): Promise<string | null> {
  const host = hostTokenStore();
  if (!host) {
    const token = window.localStorage.getItem(TOKEN_KEY);
    return token ? token : null;
  }
  await moveTokenFromPageStorage();
  const token = await host.get();
  return token ? token : null;
}

export async function setToken(token: string): Promise<void> {
  const host = hostTokenStore();
  if (!host) {
    window.localStorage.setItem(TOKEN_KEY, token);
    return;
  }
  hintTaken = true;
  await moveTokenFromPageStorage();
  await host.set(token);
}

// Removing a token that is not there is not an error.
export async function clearToken(): Promise<void> {
  const host = hostTokenStore();
  if (!host) {
    window.localStorage.removeItem(TOKEN_KEY);
    return;
  }
  hintTaken = true;
  await moveTokenFromPageStorage();
  await host.clear();
  // Signing out leaves no copy anywhere, also none the move could not take.
  window.localStorage.removeItem(TOKEN_KEY);
}

