// What "Download Course" and "Re-sync" do: download the course, tell the shared sync status
// how it goes, and read the course and its lessons again.
import type { DownloadProgress } from '../../data/download/course-downloader';
import type { SyncStatusStore } from '../../data/sync/sync-status-store';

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
    status.setError(messageOf(error));
    status.setStatus('error');
    steps.setBusy(false);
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
