// Bundled by api-harness.ts and run inside a portal page: the client's calls as the
// portal's own modules make them, reachable from a test as window.quillornApi.
import * as calls from '../../../portal/data/server/server-calls';

(window as unknown as { quillornApi: typeof calls }).quillornApi = calls;
