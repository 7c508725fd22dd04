// A run of pieces that could not start, or stopped, where it was sent (a worker that failed
// to load or broke): nothing it did counts, and the page runs the same pieces itself.
export class RunnerUnavailable extends Error {
  override readonly name = 'RunnerUnavailable';
}
