import { after, before, test } from 'node:test';
import { checkKilledDownload } from './course-download-steps.mjs';
import { TestContentServer } from './test-content-server.mjs';

let server;
before(async () => {
  server = await TestContentServer.start();
});
after(async () => {
  await server?.stop();
});

test('an app killed while its download caches media files starts again with the course downloaded, the missing files counted, and a re-sync completes it', async () => {
  await checkKilledDownload(server, ['PUT', `/__control/media?path=${encodeURIComponent('/uploads/rivers/nile-flood.webm')}`, { reply: 'stall', times: 1 }], 'Re-sync');
});
