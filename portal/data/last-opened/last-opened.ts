// The lesson each account last opened in each course, for "Continue: <lesson title>".
// Only this computer keeps it; nothing here is ever sent.
import type { LiveQueryFunction } from '../store/live-query';
import type { LocalStore } from '../store/local-store';

export function rememberLastOpened(store: LocalStore, account: string, courseId: string, lessonId: string, now = Date.now()): Promise<unknown> {
  return store.lastOpened.put({ key: [account, courseId], owner: account, courseId, lessonId, openedAt: now });
}

export interface ContinueAt {
  lessonId: string;
  title: string;
}

// Course id to the account's last opened lesson, for the lessons still stored.
export function continueAtQuery(account: string): LiveQueryFunction<ReadonlyMap<string, ContinueAt>> {
  return async (reader) => {
    const rows = await reader.lastOpened.where('owner').equals(account).toArray();
    const lessons = await Promise.all(rows.map((row) => reader.lessons.get(row.lessonId)));
    const byCourse = new Map<string, ContinueAt>();
    rows.forEach((row, position) => {
      const lesson = lessons[position];
      if (lesson) byCourse.set(row.courseId, { lessonId: lesson.id, title: lesson.title });
    });
    return byCourse;
  };
}
