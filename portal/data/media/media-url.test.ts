import { describe, expect, it } from 'vitest';
import { mediaServerOrigin, originOf, resolveMediaUrlAgainst } from './media-url';

const O = 'https://cms.example.test';
const BASE = `${O}/documents/api`;

describe('resolveMediaUrl', () => {
  it.each([
    ['a server path', '/uploads/a.mp4', `${O}/uploads/a.mp4`],
    ['a path without its leading slash', 'uploads/a.mp4', `${O}/uploads/a.mp4`],
    ['an https URL in capitals', 'HTTPS://Other.test/a.mp4', 'HTTPS://Other.test/a.mp4'],
    ['an http URL', 'http://other.test/a.mp4', 'http://other.test/a.mp4'],
    ['the empty text', '', ''],
    ['a path with two leading slashes', '//cdn/x', `${O}//cdn/x`],
    ['another scheme is a path like any other', 'ftp://x/y', `${O}/ftp://x/y`],
    ['nothing is escaped or merged', 'a b//c%zz', `${O}/a b//c%zz`],
    ['a scheme without its slashes is a path', 'https:x', `${O}/https:x`],
  ])('%s', (_case, u, resolved) => {
    expect(resolveMediaUrlAgainst(BASE, u)).toBe(resolved);
  });

  it.each([undefined, null])('%s is returned unchanged', (u) => {
    expect(resolveMediaUrlAgainst(BASE, u)).toBe(u);
  });
});

describe('mediaServerOrigin', () => {
  it.each([
    [`${O}/documents/api`, O],
    [`${O}/documents/api/`, O],
    [`${O}/documents/`, O],
    [`${O}/x/api`, `${O}/x`],
    [`${O}/api/documents`, `${O}/api`],
    [`${O}/documents/api/v2`, `${O}/documents/api/v2`],
    [`${O}/apis`, `${O}/apis`],
  ])('%s gives %s', (base, origin) => {
    expect(mediaServerOrigin(base)).toBe(origin);
  });
});

describe('originOf', () => {
  it.each([
    ['https://localhost:8443/uploads/a.png', 'https://localhost:8443'],
    ['https://LOCALHOST:443/a', 'https://localhost'],
    ['https://localhost:8443.evil.test/a', null],
    ['https://localhost.evil.test:8443/a', 'https://localhost.evil.test:8443'],
    ['', null],
    ['/uploads/a.png', null],
    ['blob:https://localhost/123', 'https://localhost'],
  ])('%s', (url, origin) => {
    expect(originOf(url)).toBe(origin);
  });
});
