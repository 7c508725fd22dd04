// What "Download Course" and "Re-sync" do: download the course, tell the shared sync status
// how it goes, and read the course and its lessons again.
import type { DownloadProgress } from '../../data/download/course-downloader';
import type { SyncStatusStore } from '../../data/sync/sync-status-store';
import { DownloadCancelledError } from '../../data/download/running-downloads';

export interface DownloadActionSteps {
  courseId: string;
  online: boolean;
  status: Pick<SyncStatusStore, 'setStatus' | 'setError' | 'setDownloadProgress'>;
  download: (courseId: string, onProgress: DownloadProgress) => Promise<unknown>;
  setBusy: (busy: boolean) => void;
  refetchCourse: () => Promise<void>;
  refetchLessons: () => Promise<void>;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// Settles once the screen may be used again; it never fails (a failure is left in the
// sync status). The page going away does not stop it.
export async function runDownloadAction(steps: DownloadActionSteps): Promise<void> {
  const { courseId, status } = steps;
  if (courseId === '' || !steps.online) return;
  steps.setBusy(true);
  status.setStatus('syncing');
  status.setError(null);
  try {
    // The page's bar follows the download's own progress; the sync status keeps its figure.
    await steps.download(courseId, (percent) => status.setDownloadProgress(percent));
  } catch (error) {
    // A cancel is the student's own choice, not a failure to report.
    const cancelled = error instanceof DownloadCancelledError;
    status.setError(cancelled ? null : messageOf(error));
    status.setStatus(cancelled ? 'idle' : 'error');
    steps.setBusy(false);
    // Records stored before the cancel make the course downloaded.
    if (cancelled) await steps.refetchCourse().then(steps.refetchLessons);
    return;
  }
  status.setStatus('success');
  try {
    // The course first: once it carries downloadedAt the page shows its downloaded form.
    await steps.refetchCourse();
    await steps.refetchLessons();
  } finally {
    steps.setBusy(false);
  }
}
