import { createHash, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { isIP } from 'node:net';
import * as der from './der';

// Node can make keys but not certificates, so the certificate is written here in DER.
// An ECDSA P-256 key signed with SHA-256 is accepted by OpenSSL, GnuTLS (WebKitGTK) and
// Chromium alike; browsers only look at subjectAltName, so every name served goes there.

export interface CertificateRequest {
  /** Host names and IP addresses the certificate is valid for; the first is also the common name. */
  names: string[];
  validDays: number;
  now?: Date;
}

export interface CertificatePair {
  keyPem: string;
  certPem: string;
}

const OID = {
  commonName: '2.5.4.3',
  organizationName: '2.5.4.10',
  ecdsaWithSha256: '1.2.840.10045.4.3.2',
  subjectKeyIdentifier: '2.5.29.14',
  keyUsage: '2.5.29.15',
  subjectAltName: '2.5.29.17',
  basicConstraints: '2.5.29.19',
  extendedKeyUsage: '2.5.29.37',
  serverAuth: '1.3.6.1.5.5.7.3.1',
};

function ipBytes(address: string): Buffer {
  if (isIP(address) === 4) return Buffer.from(address.split('.').map(Number));
  // IPv6: expand "::" and write eight 16-bit groups.
  const [head, tail] = address.includes('::') ? address.split('::') : [address, undefined];
  const headGroups = head ? head.split(':') : [];
  const tailGroups = tail ? tail.split(':') : [];
  const missing = 8 - headGroups.length - tailGroups.length;
  const groups = [...headGroups, ...Array<string>(tail === undefined ? 0 : missing).fill('0'), ...tailGroups];
  const bytes = Buffer.alloc(16);
  groups.forEach((group, index) => bytes.writeUInt16BE(parseInt(group, 16), index * 2));
  return bytes;
}

function generalName(name: string): Buffer {
  // [2] dNSName (IA5String) or [7] iPAddress (OCTET STRING), both IMPLICIT.
  return isIP(name) ? der.tagged(0x87, ipBytes(name)) : der.tagged(0x82, Buffer.from(name, 'ascii'));
}

function extension(oid: string, critical: boolean, value: Buffer): Buffer {
  return der.sequence(der.objectIdentifier(oid), ...(critical ? [der.boolean(true)] : []), der.octetString(value));
}

function distinguishedName(commonName: string): Buffer {
  const attribute = (oid: string, value: string) => der.set(der.sequence(der.objectIdentifier(oid), der.utf8String(value)));
  return der.sequence(attribute(OID.organizationName, 'Quillorn demo content server'), attribute(OID.commonName, commonName));
}

export function createSelfSignedCertificate(request: CertificateRequest): CertificatePair {
  const commonName = request.names[0];
  if (!commonName) throw new Error('a certificate needs at least one name');
  for (const name of request.names) {
    if (!isIP(name) && !/^[A-Za-z0-9.-]+$/.test(name)) throw new Error(`unsupported certificate name ${JSON.stringify(name)}`);
  }

  const { privateKey, publicKey } = generateKeyPairSync('ec', { namedCurve: 'prime256v1' });
  const spki = publicKey.export({ type: 'spki', format: 'der' });
  // The key bits are the last 65 bytes of a P-256 SubjectPublicKeyInfo (uncompressed point).
  const keyIdentifier = createHash('sha1').update(spki.subarray(spki.length - 65)).digest();

  const serial = randomBytes(16);
  serial[0] = (serial[0]! & 0x7f) | 0x01; // positive and never shortened to fewer bytes
  const now = request.now ?? new Date();
  const notBefore = new Date(now.getTime() - 60 * 60 * 1000); // tolerate a clock a little behind
  const notAfter = new Date(now.getTime() + request.validDays * 24 * 60 * 60 * 1000);
  const signatureAlgorithm = der.sequence(der.objectIdentifier(OID.ecdsaWithSha256));
  const name = distinguishedName(commonName);

  const extensions = der.sequence(
    extension(OID.basicConstraints, true, der.sequence()),
    extension(OID.keyUsage, true, der.tagged(0x03, Buffer.from([0x07, 0x80]))), // digitalSignature
    extension(OID.extendedKeyUsage, false, der.sequence(der.objectIdentifier(OID.serverAuth))),
    extension(OID.subjectKeyIdentifier, false, der.octetString(keyIdentifier)),
    extension(OID.subjectAltName, false, der.sequence(...request.names.map(generalName))),
  );

  const toBeSigned = der.sequence(
    der.explicit(0, der.smallInteger(2)), // version 3
    der.unsignedInteger(serial),
    signatureAlgorithm,
    name,
    der.sequence(der.time(notBefore), der.time(notAfter)),
    name,
    spki,
    der.explicit(3, extensions),
  );
  const signature = sign('sha256', toBeSigned, privateKey); // DER-encoded ECDSA signature
  const certificate = der.sequence(toBeSigned, signatureAlgorithm, der.bitString(signature));

  const base64Lines = certificate.toString('base64').match(/.{1,64}/g) ?? [];
  return {
    keyPem: privateKey.export({ type: 'pkcs8', format: 'pem' }).toString(),
    certPem: `-----BEGIN CERTIFICATE-----\n${base64Lines.join('\n')}\n-----END CERTIFICATE-----\n`,
  };
}
