// One synchronisation for one account, strictly in order: the account's unsent progress
// records go up in one upload and exactly those rows are marked sent; then the same for its
// assessment results; then every course this account downloaded is downloaded again, one
// after the other. Other accounts' rows are neither read nor sent. A course the server
// refuses to this account (403, 404) is reported and the others are still refreshed; any
// other failure ends the sync, and what was done before it stays done.
//
// The sync belongs to the session it started in. Before every upload and every course it
// checks that this session is still the current one, and stops otherwise: nothing is sent or
// downloaded for a student who has signed out. Rows the server has already accepted are
// still marked sent: they went under their own account, and unmarked they would go twice.
import { accountCourses, isDownloadedBy } from '../courses/account-courses';
import { ApiError } from '../server/api-error';
import { SessionEndedError, type SessionAccount } from '../session/session-account';
import type { LocalStore } from '../store/local-store';
import { DownloadCancelledError } from '../download/running-downloads';
import type { Changes, Selection } from '../store/table';
import type { AssessmentResult, ProgressRecord } from '../store/schema';

export interface SyncDependencies {
  store: LocalStore;
  uploadProgress(progress: ProgressRecord[]): Promise<void>;
  uploadAssessmentResults(results: AssessmentResult[]): Promise<void>;
  // Called without a progress callback, so a sync reports nothing per course; the download
  // checks the session before each of its own steps.
  downloadCourse(courseId: string, session: SessionAccount): Promise<unknown>;
  isCurrentSession(session: SessionAccount): boolean;
  // Settles once the course downloads already running have ended, so the sync's own do not race them.
  downloadsSettled?(): Promise<void>;
}

export interface RefusedCourse {
  courseId: string;
  title: string;
}

export interface SyncReport {
  // Downloaded courses the server no longer gives this account, in course id order.
  refused: RefusedCourse[];
}

// The server's way of saying that this account may not, or can no longer, have the course.
export function isRefusedCourse(error: unknown): boolean {
  return error instanceof ApiError && (error.status === 403 || error.status === 404);
}

// Exactly the rows sent, found among the account's unsent rows by id: a row recorded while the
// upload was under way stays unsent for the next sync. Read through the account's own index,
// not by id: on a shared computer one account's ids are scattered among everyone's.
async function markSent<N extends 'progress' | 'assessments'>(unsent: Selection<N>, sent: readonly { id: number }[]): Promise<void> {
  const ids = new Set(sent.map((row) => row.id));
  await unsent.filter((row) => ids.has(row.id)).modify({ synced: 1 } as unknown as Changes<N>);
}

export async function syncAll(dependencies: SyncDependencies, session: SessionAccount): Promise<SyncReport> {
  const { store, uploadProgress, uploadAssessmentResults, downloadCourse } = dependencies;
  const { account } = session;
  const stillCurrent = () => {
    if (!dependencies.isCurrentSession(session)) throw new SessionEndedError();
  };

  stillCurrent();
  const progress = await store.progress.where('owner+synced').equals([account, 0]).toArray();
  if (progress.length > 0) {
    stillCurrent();
    await uploadProgress(progress);
    await markSent(store.progress.where('owner+synced').equals([account, 0]), progress);
  }

  stillCurrent();
  const results = await store.assessments.where('owner+synced').equals([account, 0]).toArray();
  if (results.length > 0) {
    stillCurrent();
    await uploadAssessmentResults(results);
    await markSent(store.assessments.where('owner+synced').equals([account, 0]), results);
  }

  stillCurrent();
  const refused: RefusedCourse[] = [];
  for (const course of await accountCourses(store, account, isDownloadedBy)) {
    // One the student started meanwhile runs to its end first.
    await dependencies.downloadsSettled?.();
    stillCurrent();
    try {
      await downloadCourse(course.id, session);
    } catch (error) {
      // A student who cancels a course's refresh has not asked the sync to fail.
      if (error instanceof DownloadCancelledError) continue;
      if (!isRefusedCourse(error)) throw error;
      refused.push({ courseId: course.id, title: course.title });
    }
  }
  return { refused };
}
