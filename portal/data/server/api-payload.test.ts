import { describe, expect, it } from 'vitest';
import { parseReplyBody, signInToken, unwrapPayload } from './api-payload';

describe('parseReplyBody', () => {
  it.each([
    ['[1,2]', [1, 2]],
    ['{"data":null}', { data: null }],
    ['"text"', 'text'],
    ['42', 42],
    ['', ''],
    ['<!doctype html><p>Sign in</p>', '<!doctype html><p>Sign in</p>'],
    ['{"data": [', '{"data": ['],
    ['   ', '   '],
  ])('%j is read as %j', (text, body) => {
    expect(parseReplyBody(text)).toEqual(body);
  });
});

describe('unwrapPayload', () => {
  const list = [{ id: '7' }];
  it.each([
    ['a bare array', list, list],
    ['an envelope holding an array', { data: list }, list],
    ['an envelope holding an object', { data: { course: { id: '7' } } }, { course: { id: '7' } }],
    ['an envelope holding false', { data: false }, false],
    ['an envelope holding 0', { data: 0 }, 0],
    ['a null envelope', { data: null, error: 'x' }, { data: null, error: 'x' }],
    ['an object without envelope', { items: list }, { items: list }],
    ['a text', '<html>', '<html>'],
    ['null', null, null],
  ])('%s', (_case, body, payload) => {
    expect(unwrapPayload(body)).toEqual(payload);
  });
});

describe('signInToken', () => {
  it.each([
    ['both members: jwt wins', { jwt: 'j', token: 't' }, 'j'],
    ['only token', { token: 't' }, 't'],
    ['jwt null: token', { jwt: null, token: 't' }, 't'],
    ['jwt empty: the empty text', { jwt: '', token: 't' }, ''],
    ['neither', { user: { id: 1 } }, null],
    ['jwt not a text', { jwt: 12 }, null],
    ['token inside a data envelope is not looked for', { data: { jwt: 'j' } }, null],
    ['a text body', '<html>', null],
    ['an array body', [{ jwt: 'j' }], null],
    ['null', null, null],
  ])('%s', (_case, reply, token) => {
    expect(signInToken(reply)).toBe(token);
  });
});
