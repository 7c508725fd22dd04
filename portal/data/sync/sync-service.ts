// SyncService: runs syncAll one at a time for the whole page and remembers how the last one
// ended. A sync asked for while one runs joins the running one instead of starting a second
// upload of the same unsent rows (the course page's download can end, and so release the
// shared status, in the middle of a sync). The remembered outcome is the sync's own: course
// downloads also write the shared sync status, so that cannot tell a sync's result.
import { SessionEndedError, type SessionAccount } from '../session/session-account';
import { syncAll, type SyncDependencies, type SyncReport } from './sync-all';

export type SyncOutcome =
  | { readonly kind: 'none' }
  | { readonly kind: 'failed'; readonly message: string }
  | { readonly kind: 'succeeded'; readonly at: number; readonly refused: readonly string[] };

export interface SyncServiceState {
  readonly running: boolean;
  readonly outcome: SyncOutcome;
}

export type SyncServiceListener = (state: SyncServiceState) => void;

const NO_OUTCOME: SyncOutcome = Object.freeze({ kind: 'none' });

export function failureMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export class SyncService {
  private current: Promise<SyncReport> | null = null;
  private state: SyncServiceState = { running: false, outcome: NO_OUTCOME };
  private readonly listeners = new Set<SyncServiceListener>();
  // Bumped when a session ends, so a sync of the ended session does not report into the next.
  private session = 0;

  constructor(
    private readonly dependencies: () => SyncDependencies,
    // The session a sync starts in; it works for that session's account only.
    private readonly captureSession: () => SessionAccount | null,
    private readonly now: () => number = Date.now,
  ) {}

  read(): SyncServiceState {
    return this.state;
  }

  subscribe(listener: SyncServiceListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // Completes when the sync (the running one, if any) has succeeded; fails with its error.
  // Without a session there is nothing to sync for.
  syncAll(): Promise<SyncReport> {
    if (this.current) return this.current;
    const signedIn = this.captureSession();
    if (!signedIn) return Promise.reject(new SessionEndedError());
    const session = this.session;
    const run: Promise<SyncReport> = syncAll(this.dependencies(), signedIn).then(
      (report): SyncReport => {
        const refused = report.refused.map((course) => course.title || course.courseId);
        this.finish(run, session, { kind: 'succeeded', at: this.now(), refused });
        return report;
      },
      (error: unknown): never => {
        this.finish(run, session, { kind: 'failed', message: failureMessage(error) });
        throw error;
      },
    );
    this.current = run;
    this.update({ running: true, outcome: this.state.outcome });
    return run;
  }

  // The outcome belongs to the student whose session ended; a sync still running keeps the
  // button disabled until it ends, but its outcome is not shown to the next student.
  forgetSession(): void {
    this.session += 1;
    this.update({ running: this.state.running, outcome: NO_OUTCOME });
  }

  private finish(run: Promise<SyncReport>, session: number, outcome: SyncOutcome): void {
    if (this.current === run) this.current = null;
    this.update({ running: false, outcome: session === this.session ? outcome : this.state.outcome });
  }

  private update(state: SyncServiceState): void {
    this.state = Object.freeze(state);
    for (const listener of [...this.listeners]) {
      try {
        listener(this.state);
      } catch (error) {
        console.error('a sync listener failed:', error);
      }
    }
  }
}
