// One synchronisation, strictly in order: the unsent progress records go up in one upload
// and exactly those rows are marked sent; then the same for assessment results; then every
// downloaded course is downloaded again, one after the other. The first failure ends it;
// what was done before it stays done.
import { isDownloaded } from '../../course-downloaded';
import type { LocalStore } from '../store/local-store';
import type { AssessmentResult, ProgressRecord } from '../store/schema';

export interface SyncDependencies {
  store: LocalStore;
  uploadProgress(progress: ProgressRecord[]): Promise<void>;
  uploadAssessmentResults(results: AssessmentResult[]): Promise<void>;
  // Called without a progress callback, so a sync reports nothing per course.
  downloadCourse(courseId: string): Promise<unknown>;
}

export async function syncAll({ store, uploadProgress, uploadAssessmentResults, downloadCourse }: SyncDependencies): Promise<void> {
  const progress = await store.progress.where('synced').equals(0).toArray();
  if (progress.length > 0) {
    await uploadProgress(progress);
    // By id, so that a row recorded while the upload was under way stays unsent for the next sync.
    await store.progress.where('id').anyOf(progress.map((row) => row.id)).modify({ synced: 1 });
  }

  const results = await store.assessments.where('synced').equals(0).toArray();
  if (results.length > 0) {
    await uploadAssessmentResults(results);
    await store.assessments.where('id').anyOf(results.map((row) => row.id)).modify({ synced: 1 });
  }

  const downloaded = await store.courses.filter(isDownloaded).toArray();
  for (const course of downloaded) await downloadCourse(course.id);
}
