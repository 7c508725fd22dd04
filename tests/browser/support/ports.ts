// Loopback ports of the browser test run. The portal under test is built against the
// content server's port, so both are fixed before the run; set them through the
// environment when another run on this machine already uses the defaults.
export const PORTAL_PORT = Number(process.env.QUILLORN_PORTAL_PORT ?? 4173);
export const CONTENT_SERVER_PORT = Number(process.env.QUILLORN_TEST_CONTENT_PORT ?? 8444);
