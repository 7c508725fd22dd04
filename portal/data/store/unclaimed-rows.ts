// Rows stored before accounts were told apart belong to nobody yet. The upgrade to version 2
// marks them unclaimed, keeping every member they had; the first account that signs in
// afterwards claims them all, in one transaction, so no two accounts ever share one.
import type { LocalStore } from './local-store';
import { serverId } from '../server/server-records';
import { UNCLAIMED_OWNER, type CourseDownload } from './schema';

type Fields = Record<string, unknown>;

// Runs inside the upgrade's own transaction. Progress records and assessment results get the
// unclaimed owner as their only new member; every course row becomes an unclaimed download
// row (listed, since the offline list showed every stored course before, and downloaded
// when the row carried a download time). The course rows themselves are left as they are.
export function markRowsUnclaimed(transaction: IDBTransaction): void {
  for (const name of ['progress', 'assessments'] as const) {
    const cursorRequest = transaction.objectStore(name).openCursor();
    cursorRequest.onsuccess = () => {
      const cursor = cursorRequest.result;
      if (!cursor) return;
      const row = cursor.value as Fields;
      if (typeof row.owner !== 'string') cursor.update({ ...row, owner: UNCLAIMED_OWNER });
      cursor.continue();
    };
  }
  const downloads = transaction.objectStore('downloads');
  const courses = transaction.objectStore('courses').openCursor();
  courses.onsuccess = () => {
    const cursor = courses.result;
    if (!cursor) return;
    const course = cursor.value as Fields;
    // A number id is taken as its text, as the same upgrade turns it (text-ids.ts).
    const courseId = serverId(course.id);
    if (courseId !== null) downloads.put(unclaimedDownload(courseId, course.downloadedAt));
    cursor.continue();
  };
}

function unclaimedDownload(courseId: string, downloadedAt: unknown): CourseDownload {
  const row: CourseDownload = { key: [UNCLAIMED_OWNER, courseId], owner: UNCLAIMED_OWNER, courseId, listed: 1 };
  if (typeof downloadedAt === 'number') row.downloadedAt = downloadedAt;
  return row;
}

// Gives every unclaimed row to the account. A course the account already has a row for keeps
// the earlier download time of the two.
export function claimUnclaimedRows(store: LocalStore, account: string): Promise<void> {
  if (account === UNCLAIMED_OWNER) return Promise.reject(new Error('rows cannot be claimed for an empty account'));
  return store.transaction(['progress', 'assessments', 'downloads'], async ({ progress, assessments, downloads }) => {
    await progress.where('owner').equals(UNCLAIMED_OWNER).modify({ owner: account });
    await assessments.where('owner').equals(UNCLAIMED_OWNER).modify({ owner: account });
    for (const unclaimed of await downloads.where('owner').equals(UNCLAIMED_OWNER).toArray()) {
      const own = await downloads.get([account, unclaimed.courseId]);
      await downloads.put(mergedDownload(account, unclaimed, own));
      await downloads.delete(unclaimed.key);
    }
  });
}

function mergedDownload(account: string, unclaimed: CourseDownload, own: CourseDownload | undefined): CourseDownload {
  const times = [unclaimed.downloadedAt, own?.downloadedAt].filter((time): time is number => typeof time === 'number');
  const row: CourseDownload = {
    key: [account, unclaimed.courseId],
    owner: account,
    courseId: unclaimed.courseId,
    listed: own ? own.listed : unclaimed.listed,
  };
  if (times.length > 0) row.downloadedAt = Math.min(...times);
  return row;
}
