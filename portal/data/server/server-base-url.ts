// The content server's base URL, fixed when the portal is built (always https). Its own
// module, so that what needs only the address (the media cache) does not pull in the calls.
export const SERVER_BASE_URL: string = __QUILLORN_SERVER_URL__;
