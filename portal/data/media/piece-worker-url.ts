// Where the built portal keeps the media pieces worker's script; null where none was built
// (a page bundled on its own), and the page runs the pieces itself.
export const PIECE_WORKER_URL: string | null = typeof __MEDIA_PIECE_WORKER_URL__ === 'string' ? __MEDIA_PIECE_WORKER_URL__ : null;
