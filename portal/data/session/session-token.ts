// The session token: the bearer token the content server issued at sign-in, kept in the
// page's persistent key-value storage. Nothing is cached in memory, so every reader sees
// a token stored or removed a moment ago. The operations are asynchronous because the
// token is to move into the shell's protected storage, which answers asynchronously.

const TOKEN_KEY = 'auth_token';

// An empty text is as good as no token: it must never count as signed in.
export async function getToken(): Promise<string | null> {
  const token = window.localStorage.getItem(TOKEN_KEY);
  return token ? token : null;
}

export async function setToken(token: string): Promise<void> {
  window.localStorage.setItem(TOKEN_KEY, token);
}

// Removing a token that is not there is not an error.
export async function clearToken(): Promise<void> {
  window.localStorage.removeItem(TOKEN_KEY);
}
