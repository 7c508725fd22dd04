// Replaced at build time with the content server's base URL (always https).
declare const __QUILLORN_SERVER_URL__: string;
