import { X509Certificate, createPrivateKey } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ensureCertificate } from '../certificate-store';
import { createSelfSignedCertificate } from '../self-signed-certificate';

describe('server certificate', () => {
  let dataDir: string;
  beforeEach(() => {
    dataDir = join(mkdtempSync(join(tmpdir(), 'content-cert-')), 'nested', 'data');
  });
  afterEach(() => rmSync(join(dataDir, '..', '..'), { recursive: true, force: true }));

  it('is made at the first start for localhost and the loopback addresses, with a private key file', async () => {
    const made = await ensureCertificate(dataDir);
    expect(made.created).toBe(true);
    expect(made.certPath).toBe(join(dataDir, 'cert.pem'));
    expect(readFileSync(made.certPath, 'utf8')).toBe(made.certPem);
    expect(statSync(made.keyPath).mode & 0o077).toBe(0);

    const certificate = new X509Certificate(made.certPem);
    expect(certificate.subjectAltName).toBe('DNS:localhost, IP Address:127.0.0.1, IP Address:0:0:0:0:0:0:0:1');
    expect(certificate.checkHost('localhost')).toBe('localhost');
    expect(certificate.checkIP('127.0.0.1')).toBe('127.0.0.1');
    expect(certificate.checkHost('example.com')).toBeUndefined();
    expect(certificate.verify(certificate.publicKey)).toBe(true); // self-signed
    expect(certificate.checkPrivateKey(createPrivateKey(made.keyPem))).toBe(true);
    expect(certificate.keyUsage).toEqual(['1.3.6.1.5.5.7.3.1']); // server authentication
    expect(certificate.ca).toBe(false);
    const lifetimeDays = (Date.parse(certificate.validTo) - Date.parse(certificate.validFrom)) / 86_400_000;
    expect(lifetimeDays).toBeGreaterThan(300);
    expect(lifetimeDays).toBeLessThanOrEqual(398); // the most browsers accept for a server certificate
  });

  it('is kept across starts, so the desktop app can keep trusting the same file', async () => {
    const first = await ensureCertificate(dataDir);
    const second = await ensureCertificate(dataDir);
    expect(second.created).toBe(false);
    expect(second.certPem).toBe(first.certPem);
    expect(second.keyPem).toBe(first.keyPem);
  });

  it.each([
    ['the certificate is not PEM', (dir: string) => writeFileSync(join(dir, 'cert.pem'), 'garbage')],
    ['the key is missing', (dir: string) => rmSync(join(dir, 'key.pem'))],
    ['the key belongs to another certificate', (dir: string) => writeFileSync(join(dir, 'key.pem'), createSelfSignedCertificate({ names: ['localhost'], validDays: 30 }).keyPem)],
    ['the certificate lacks the loopback address', (dir: string) => {
      const pair = createSelfSignedCertificate({ names: ['localhost'], validDays: 30 });
      writeFileSync(join(dir, 'key.pem'), pair.keyPem);
      writeFileSync(join(dir, 'cert.pem'), pair.certPem);
    }],
  ])('is made again when %s', async (_case, damage) => {
    const first = await ensureCertificate(dataDir);
    damage(dataDir);
    const again = await ensureCertificate(dataDir);
    expect(again.created).toBe(true);
    expect(again.certPem).not.toBe(first.certPem);
    expect(new X509Certificate(again.certPem).checkPrivateKey(createPrivateKey(again.keyPem))).toBe(true);
  });

  it('is renewed in its last week, not before', async () => {
    const first = await ensureCertificate(dataDir);
    const validTo = Date.parse(new X509Certificate(first.certPem).validTo);
    expect((await ensureCertificate(dataDir, () => new Date(validTo - 8 * 86_400_000))).created).toBe(false);
    const renewed = await ensureCertificate(dataDir, () => new Date(validTo - 6 * 86_400_000));
    expect(renewed.created).toBe(true);
    expect(Date.parse(new X509Certificate(renewed.certPem).validTo)).toBeGreaterThan(validTo);
  });

  it('waits for another process that holds the lock and takes the pair it wrote', async () => {
    await ensureCertificate(dataDir); // creates the folder
    const pair = createSelfSignedCertificate({ names: ['localhost', '127.0.0.1'], validDays: 30 });
    rmSync(join(dataDir, 'cert.pem'));
    const lock = join(dataDir, 'certificate.lock');
    writeFileSync(lock, '');
    setTimeout(() => {
      writeFileSync(join(dataDir, 'key.pem'), pair.keyPem);
      writeFileSync(join(dataDir, 'cert.pem'), pair.certPem);
      rmSync(lock);
    }, 200);
    const result = await ensureCertificate(dataDir);
    expect(result.created).toBe(false);
    expect(result.certPem).toBe(pair.certPem);
  });

  it('takes over a lock left behind by a killed process', async () => {
    await ensureCertificate(dataDir);
    rmSync(join(dataDir, 'cert.pem'));
    const lock = join(dataDir, 'certificate.lock');
    writeFileSync(lock, '');
    const longAgo = new Date(Date.now() - 60_000);
    utimesSync(lock, longAgo, longAgo);
    const result = await ensureCertificate(dataDir);
    expect(result.created).toBe(true);
    expect(() => statSync(lock)).toThrow();
  });
});
