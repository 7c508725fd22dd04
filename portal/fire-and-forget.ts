// Work started on purpose without anyone awaiting it (a click handler's async action,
// an effect's load) goes through here, so that its failure is at least in the log
// instead of vanishing as an unhandled rejection.
export function fireAndForget(work: Promise<unknown>, what: string): void {
  work.catch((error: unknown) => {
    console.error(`${what} failed:`, error);
  });
}
