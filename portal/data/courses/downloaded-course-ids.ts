// The ids of the courses the signed-in account downloaded, followed live, so that the course
// list marks them whichever list it shows: the server's items carry no download time, and a
// download made meanwhile shows at once.
import { useAccount } from '../session/account-context';
import type { LiveQueryFunction } from '../store/live-query';
import { useLiveQuery } from '../store/use-live-query';
import { isDownloadedBy } from './account-courses';

export function downloadedCourseIdsQuery(account: string): LiveQueryFunction<ReadonlySet<string>> {
  return async (reader) => {
    const downloads = await reader.downloads.where('owner').equals(account).toArray();
    return new Set(downloads.filter(isDownloadedBy).map((download) => download.courseId));
  };
}

const NONE: ReadonlySet<string> = new Set();
const NOTHING: LiveQueryFunction<ReadonlySet<string>> = () => NONE;

// Empty until first read, and outside a session.
export function useDownloadedCourseIds(): ReadonlySet<string> {
  const account = useAccount();
  return useLiveQuery(account ? downloadedCourseIdsQuery(account) : NOTHING, [account]).result ?? NONE;
}
