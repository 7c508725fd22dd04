import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { verifyPassword } from './password-hash';
import { accounts } from './sample-data';

export interface DemoAccount {
  email: string;
  password: string;
}

/** The setting beside this file; the bundled start script passes its path explicitly. */
export function defaultDemoAccountFile(): string {
  return fileURLToPath(new URL('./demo-account.json', import.meta.url));
}

/** The second demo student's setting, whose course list differs from the first one's. */
export function defaultSecondDemoAccountFile(): string {
  return fileURLToPath(new URL('./second-demo-account.json', import.meta.url));
}

export function loadSecondDemoAccount(file: string = defaultSecondDemoAccountFile()): DemoAccount {
  return loadDemoAccount(file);
}

export function loadDemoAccount(file: string = defaultDemoAccountFile()): DemoAccount {
  const value: unknown = JSON.parse(readFileSync(file, 'utf8'));
  const { email, password } = (value ?? {}) as Partial<Record<string, unknown>>;
  if (typeof email !== 'string' || typeof password !== 'string') throw new Error(`${file} must hold {"email": text, "password": text}`);
  return { email, password };
}

/** Whether the setting signs in against the stored hash, so the printed password really works. */
export async function demoAccountMatches(demo: DemoAccount): Promise<boolean> {
  const account = accounts.find((candidate) => candidate.email.toLowerCase() === demo.email.toLowerCase());
  return account !== undefined && (await verifyPassword(demo.password, account.passwordHash));
}
