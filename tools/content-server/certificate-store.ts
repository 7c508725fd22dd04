import { X509Certificate, createPrivateKey } from 'node:crypto';
import { closeSync, mkdirSync, openSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { createSelfSignedCertificate } from './self-signed-certificate';

// The key and certificate live in the server's data folder and are made at the first start.
// The desktop demo build trusts exactly the certificate file, so it is kept as long as it is
// usable and only replaced when it is missing, broken, no longer matches its key, or about
// to expire.

export const CERTIFICATE_NAMES = ['localhost', '127.0.0.1', '::1'];
const VALID_DAYS = 365;
const RENEW_WHEN_DAYS_LEFT = 7;
const LOCK_STALE_MS = 30_000;
const LOCK_WAIT_MS = 15_000;

export interface ServerCertificate {
  keyPath: string;
  certPath: string;
  keyPem: string;
  certPem: string;
  /** True when this call made a new certificate (the desktop app must then be restarted to trust it). */
  created: boolean;
}

function usablePair(keyPem: string, certPem: string, now: Date): boolean {
  try {
    const certificate = new X509Certificate(certPem);
    const key = createPrivateKey(keyPem);
    const daysLeft = (new Date(certificate.validTo).getTime() - now.getTime()) / 86_400_000;
    return (
      certificate.checkPrivateKey(key) &&
      new Date(certificate.validFrom).getTime() <= now.getTime() &&
      daysLeft > RENEW_WHEN_DAYS_LEFT &&
      certificate.checkHost('localhost') !== undefined &&
      certificate.checkIP('127.0.0.1') !== undefined
    );
  } catch {
    return false;
  }
}

function readPair(keyPath: string, certPath: string): { keyPem: string; certPem: string } | undefined {
  try {
    return { keyPem: readFileSync(keyPath, 'utf8'), certPem: readFileSync(certPath, 'utf8') };
  } catch {
    return undefined;
  }
}

function writeAtomically(path: string, text: string, mode: number): void {
  const temporary = `${path}.${process.pid}.tmp`;
  writeFileSync(temporary, text, { mode });
  renameSync(temporary, path);
}

/**
 * Two starts at once (a test run beside a demo) must not each write half a pair, so the
 * pair is made under a lock file; a lock left behind by a killed process is taken over.
 */
async function withLock<T>(lockPath: string, body: () => T): Promise<T> {
  const deadline = Date.now() + LOCK_WAIT_MS;
  for (;;) {
    try {
      closeSync(openSync(lockPath, 'wx', 0o600));
      break;
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== 'EEXIST') throw error;
      let age = 0;
      try {
        age = Date.now() - statSync(lockPath).mtimeMs;
      } catch {
        continue; // released between our two looks
      }
      if (age > LOCK_STALE_MS) {
        rmSync(lockPath, { force: true });
        continue;
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for the certificate lock ${lockPath}`);
      await sleep(50);
    }
  }
  try {
    return body();
  } finally {
    rmSync(lockPath, { force: true });
  }
}

export async function ensureCertificate(dataDir: string, now: () => Date = () => new Date()): Promise<ServerCertificate> {
  mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  const keyPath = join(dataDir, 'key.pem');
  const certPath = join(dataDir, 'cert.pem');

  const existing = readPair(keyPath, certPath);
  if (existing && usablePair(existing.keyPem, existing.certPem, now())) return { keyPath, certPath, ...existing, created: false };

  return withLock(join(dataDir, 'certificate.lock'), () => {
    // Another process may have made the pair while we waited for the lock.
    const current = readPair(keyPath, certPath);
    if (current && usablePair(current.keyPem, current.certPem, now())) return { keyPath, certPath, ...current, created: false };

    const pair = createSelfSignedCertificate({ names: CERTIFICATE_NAMES, validDays: VALID_DAYS, now: now() });
    writeAtomically(keyPath, pair.keyPem, 0o600);
    writeAtomically(certPath, pair.certPem, 0o644);
    return { keyPath, certPath, ...pair, created: true };
  });
}
