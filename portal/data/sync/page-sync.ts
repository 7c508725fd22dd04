// The page's one SyncService, on the page's store, the content server's two uploads and the
// course download.
import { downloadCourse } from '../download/course-downloader';
import { pageDownloads } from '../download/running-downloads';
import { uploadAssessmentResults, uploadProgress } from '../server/server-calls';
import { captureSession, isCurrentSession } from '../session/session-account';
import { onSessionEnd } from '../session/session-end';
import { pageStore } from '../store/page-store';
import { SyncService } from './sync-service';
import { createContext } from 'preact';
import { useContext, useEffect, useState } from 'preact/hooks';

export const pageSyncService = new SyncService(
  () => ({
    store: pageStore,
    uploadProgress: (rows) => uploadProgress(rows),
    uploadAssessmentResults: (rows) => uploadAssessmentResults(rows),
    downloadCourse: (courseId, session) => downloadCourse(courseId, undefined, session),
    downloadsSettled: () => pageDownloads.settled(),
    isCurrentSession,
  }),
  captureSession,
);
// How the last sync ended belongs to the student whose session it was.
onSessionEnd(() => pageSyncService.forgetSession());

// Views reach the service through this context, which tests can point at one of their own.
export const SyncServiceContext = createContext<SyncService>(pageSyncService);

export function useSyncService(): SyncService {
  return useContext(SyncServiceContext);
}

// Whether a sync runs and how the last one ended, shown again on every change.
export function useSyncServiceState() {
  const service = useSyncService();
  const [state, setState] = useState(() => service.read());
  useEffect(() => {
    const stop = service.subscribe(setState);
    setState(service.read());
    return stop;
  }, [service]);
  return state;
}
