// Requests held by a "stall" behaviour. They wait until a test releases them (then they are
// answered normally), the client goes away, or the server stops. Tests wait for a request to
// be held by polling the list, so no test needs to sleep.

export interface HeldRequest {
  id: number;
  since: number;
  /** Route name or media path the behaviour was set for. */
  target: string;
  url: string;
}

export class Stalls {
  private readonly held = new Map<number, { request: HeldRequest; release: () => void }>();
  private nextId = 1;

  /** Resolves true once released, false when `abandoned` fires first. */
  hold(target: string, url: string, abandoned: AbortSignal): Promise<boolean> {
    if (abandoned.aborted) return Promise.resolve(false);
    const id = this.nextId++;
    return new Promise((resolve) => {
      const onAbandoned = () => {
        this.held.delete(id);
        resolve(false);
      };
      abandoned.addEventListener('abort', onAbandoned, { once: true });
      this.held.set(id, {
        request: { id, since: Date.now(), target, url },
        release: () => {
          abandoned.removeEventListener('abort', onAbandoned);
          this.held.delete(id);
          resolve(true);
        },
      });
    });
  }

  list(): HeldRequest[] {
    return [...this.held.values()].map(({ request }) => ({ ...request }));
  }

  /** Releases every held request, or those held for one target; returns how many. */
  release(target?: string): number {
    let count = 0;
    for (const { request, release } of [...this.held.values()]) {
      if (target !== undefined && request.target !== target) continue;
      release();
      count++;
    }
    return count;
  }
}
