// Whether a text can go into a request header exactly as it is. The platform refuses header
// values with line breaks or characters above U+00FF (the request then fails before it is
// sent), and silently strips white space at either end. Other control characters are let
// through by some engines and refused by others. The session token travels in a header, so
// a token outside this set could never be sent as issued.
//
// Allowed: printable ASCII and the printable part of Latin-1, with no space (plain or
// non-breaking) at either end.
const SENDABLE = /^[\x21-\x7e\xa1-\xff](?:[\x20-\x7e\xa0-\xff]*[\x21-\x7e\xa1-\xff])?$/;

export function canSendAsHeaderValue(text: string): boolean {
  return SENDABLE.test(text);
}
