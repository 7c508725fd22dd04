import { X509Certificate, createPrivateKey } from 'node:crypto';
import { mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { withFileLock } from './file-lock';
import { createSelfSignedCertificate } from './self-signed-certificate';

// The key and certificate live in the server's data folder and are made at the first start.
// The desktop demo build trusts exactly the certificate file, so it is kept as long as it is
// usable and only replaced when it is missing, broken, no longer matches its key, or about
// to expire.

export const CERTIFICATE_NAMES = ['localhost', '127.0.0.1', '::1'];
const VALID_DAYS = 365;
const RENEW_WHEN_DAYS_LEFT = 7;
const CERTIFICATE_LOCK = { waitMs: 15_000, staleMs: 30_000, pollMs: 50, heartbeatMs: 2_000 };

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

export async function ensureCertificate(dataDir: string, now: () => Date = () => new Date()): Promise<ServerCertificate> {
  mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  const keyPath = join(dataDir, 'key.pem');
  const certPath = join(dataDir, 'cert.pem');

  const existing = readPair(keyPath, certPath);
  if (existing && usablePair(existing.keyPem, existing.certPem, now())) return { keyPath, certPath, ...existing, created: false };

  const lockPath = join(dataDir, 'certificate.lock');
  return withFileLock(lockPath, { ...CERTIFICATE_LOCK, what: `the certificate lock ${lockPath}` }, () => {
    // Another process may have made the pair while we waited for the lock.
    const current = readPair(keyPath, certPath);
    if (current && usablePair(current.keyPem, current.certPem, now())) return { keyPath, certPath, ...current, created: false };

    const pair = createSelfSignedCertificate({ names: CERTIFICATE_NAMES, validDays: VALID_DAYS, now: now() });
    writeAtomically(keyPath, pair.keyPem, 0o600);
    writeAtomically(certPath, pair.certPem, 0o644);
    return { keyPath, certPath, ...pair, created: true };
  });
}
