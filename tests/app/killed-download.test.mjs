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

test('an app killed while its download waits for the bundle starts again with the course as before, and a download completes it', async () => {
  await checkKilledDownload(server, ['PUT', '/__control/routes/course', { reply: 'stall', times: 1 }], 'Download Course');
});
