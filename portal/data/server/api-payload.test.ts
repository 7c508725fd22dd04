import { describe, expect, it } from 'vitest';
import { parseReplyBody, signInAccount, signInToken, unwrapPayload } from './api-payload';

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

describe('signInAccount', () => {
  it.each([
    ['a user with a numeric id', { jwt: 'j', user: { id: 1, email: 'x@y' } }, 'Student@Quillorn.test', '1'],
    ['a user with a text id', { jwt: 'j', user: { id: 'u-7' } }, 'a@b', 'u-7'],
    ['a user id of 0', { user: { id: 0 } }, 'a@b', '0'],
    ['no user: the email, lower-cased and trimmed', { jwt: 'j' }, '  Student@Quillorn.TEST ', 'student@quillorn.test'],
    ['a user without id', { user: { email: 'x@y' } }, 'A@B', 'a@b'],
    ['an empty text id', { user: { id: '' } }, 'a@b', 'a@b'],
    ['a non-finite id', { user: { id: Number.NaN } }, 'a@b', 'a@b'],
    ['an id that is a record', { user: { id: { n: 1 } } }, 'a@b', 'a@b'],
    ['a user that is a list', { user: [1] }, 'a@b', 'a@b'],
    ['a reply that is a text', 'ok', 'a@b', 'a@b'],
    ['nothing at all', {}, '   ', null],
  ])('%s', (_case, reply, identifier, account) => {
    expect(signInAccount(reply, identifier)).toBe(account);
  });
});
