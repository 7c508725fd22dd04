// Replaced at build time with the content server's base URL (always https).
declare const __QUILLORN_SERVER_URL__: string;
// Replaced at build time with the path of the media pieces worker's script; absent in a
// page bundled without it.
declare const __MEDIA_PIECE_WORKER_URL__: string | undefined;
