// Small records and a fresh in-memory store for the data layer's unit tests.
import { IDBFactory, IDBKeyRange as FakeKeyRange } from 'fake-indexeddb';
import { LocalStore } from '../../portal/data/store/local-store';
import type { Answer, AssessmentResult, Course, CourseDownload, Lesson, ProgressRecord } from '../../portal/data/store/schema';

// Key ranges are a global of the page, as they are in every browser.
(globalThis as { IDBKeyRange?: unknown }).IDBKeyRange ??= FakeKeyRange;

export function freshStore(): { store: LocalStore; factory: IDBFactory } {
  const factory = new IDBFactory();
  return { store: new LocalStore({ factory }), factory };
}

export function course(id: string, fields: Partial<Course> = {}): Course {
  return { id, title: `Course ${id}`, grade: 7, subject: 'Maths', ...fields };
}

export function lesson(id: string, courseId: string, order: number, fields: Partial<Lesson> = {}): Lesson {
  return { id, courseId, order, title: `Lesson ${id}`, mediaUrls: [], downloadedAt: 1_700_000_000_000, ...fields };
}

export function answer(id: string, questionId: string, isCorrect = false): Answer {
  return { id, questionId, text: `Answer ${id}`, isCorrect };
}

// The account the data layer's tests sign in as, unless a test names another.
export const ACCOUNT = 'student-1';

export function progressRow(courseId: string, lessonId: string, fields: Partial<ProgressRecord> = {}): Omit<ProgressRecord, 'id'> {
  return {
    owner: ACCOUNT,
    courseId,
    lessonId,
    subject: '',
    topic: `Topic ${lessonId}`,
    completionPercent: 100,
    score: 100,
    completedAt: 1_700_000_000_000,
    synced: 0,
    ...fields,
  };
}

export function assessmentRow(courseId: string, fields: Partial<AssessmentResult> = {}): Omit<AssessmentResult, 'id'> {
  return { owner: ACCOUNT, courseId, assessmentId: `${courseId}-1`, answers: [], score: 50, completedAt: 1_700_000_000_000, synced: 0, ...fields };
}

// The row saying that an account downloaded a course (or was listed it, without downloadedAt).
export function downloadRow(courseId: string, fields: Partial<Omit<CourseDownload, 'key'>> = {}): CourseDownload {
  const owner = fields.owner ?? ACCOUNT;
  return { owner, courseId, listed: 0, downloadedAt: 1_700_000_000_000, ...fields, key: [owner, courseId] };
}

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Raw access to the same database, to check what is really stored without the store's code.
export function rawRead<T>(factory: IDBFactory, table: string): Promise<T[]> {
  return new Promise((resolve, reject) => {
    const open = factory.open('LearningAppDB');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const database = open.result;
      const request = database.transaction(table, 'readonly').objectStore(table).getAll();
      request.onsuccess = () => {
        database.close();
        resolve(request.result as T[]);
      };
      request.onerror = () => reject(request.error);
    };
  });
}

// A course as the account's download leaves it: the shared course row and the account's row
// with the course's download time (the course row's own downloadedAt is not the account's).
export async function putDownloaded(store: LocalStore, row: Course, account = ACCOUNT): Promise<void> {
  const { downloadedAt = 1_700_000_000_000, ...shared } = row;
  await store.courses.put(shared);
  await store.downloads.put(downloadRow(row.id, { owner: account, downloadedAt }));
}
