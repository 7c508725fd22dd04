// The cases both web view backends are held to. The WebView2 backend's stand-in suite
// (shell/tests/web_view_win32_test.cpp) and the core bridge test read the same file, so a
// case changed there changes for every backend at once.
import { readFileSync } from 'node:fs';
import { appOrigin } from '../harness.mjs';

export const webViewCases = JSON.parse(readFileSync(new URL('../../shared/web-view-cases.json', import.meta.url), 'utf8'));

export const withOrigin = (text) => text.replaceAll('{origin}', appOrigin);

// An object address of the portal's own names no object that exists in this run: the page
// makes a real one in its place.
export const namesOwnObject = (address) => address.startsWith(`blob:${appOrigin}/`);
