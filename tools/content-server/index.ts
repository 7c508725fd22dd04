// The content server as a library: start and stop it in-process (Playwright's globalSetup,
// a Vitest fixture) and steer it from anywhere through ContentServerClient.
export { startContentServer, DEFAULT_PORT, type ContentServerOptions, type RunningContentServer } from './server';
export { ContentServerClient, type RawReply, type RawRequestOptions } from './control-client';
export { loadDemoAccount, loadSecondDemoAccount, defaultDemoAccountFile, defaultSecondDemoAccountFile, type DemoAccount } from './demo-account';
export { ensureDemoMedia, recipesVersion, type DemoMedia } from './media/media-generator';
export { sharedMediaDir } from './media/shared-media-dir';
export type { HeldRequest } from './stalls';
export { defaultDataDir } from './data-dir';
export { ROUTE_NAMES, API_PREFIX, type RouteName } from './api-routes';
export { REPLY_KINDS, type RouteBehaviour, type ReplyKind } from './route-controls';
export { APP_ORIGIN } from './cors';
export type { LoggedRequest } from './request-log';
export type { UploadsSnapshot, UploadBatch, UploadsSummary, UploadKindSummary } from './uploads';
export type { ContentServerState } from './server-state';
