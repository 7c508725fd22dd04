import { describe, expect, it } from 'vitest';
import { mimeTypeOf, replyFailure } from './media-reply';

const URL_ = 'https://cms.test/uploads/a.pdf';
const HTML_MESSAGE =
  'Media fetch for https://cms.test/uploads/a.pdf returned HTML instead of a file. The CMS endpoint may require authentication or is redirecting to a login page. Check CORS headers and that the JWT has access to document endpoints.';

describe('replyFailure', () => {
  it.each([
    ['200 with a PDF', 200, 'application/pdf', null],
    ['299 without a type', 299, null, null],
    ['404', 404, 'application/pdf', 'Media fetch failed: https://cms.test/uploads/a.pdf \u2014 HTTP 404'],
    ['500 with an HTML page: the status comes first', 500, 'text/html', 'Media fetch failed: https://cms.test/uploads/a.pdf \u2014 HTTP 500'],
    ['199', 199, null, 'Media fetch failed: https://cms.test/uploads/a.pdf \u2014 HTTP 199'],
    ['300', 300, null, 'Media fetch failed: https://cms.test/uploads/a.pdf \u2014 HTTP 300'],
    ['200 with HTML and a charset', 200, 'text/html; charset=utf-8', HTML_MESSAGE],
    ['200 with HTML inside another type', 200, 'application/xhtml+xml, text/html', HTML_MESSAGE],
    ['200 with HTML in capitals is not HTML by this test', 200, 'Text/HTML', null],
  ])('%s', (_case, status, contentType, message) => {
    expect(replyFailure(URL_, status, contentType)?.message ?? null).toBe(message);
  });
});

describe('mimeTypeOf', () => {
  it.each([
    ['video/mp4; codecs=avc1', 'video/mp4'],
    ['  Video/MP4 ;x=1', 'Video/MP4'],
    ['image/png', 'image/png'],
    ['; charset=utf-8', ''],
    ['', ''],
    [null, ''],
  ])('%j gives %j', (contentType, mime) => {
    expect(mimeTypeOf(contentType)).toBe(mime);
  });
});
