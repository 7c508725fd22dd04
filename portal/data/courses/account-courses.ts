// A course as one account sees it: the shared course row, downloaded (with the account's own
// time of first download) only when this account downloaded it. The course row's own
// downloadedAt, left from before accounts were told apart, says nothing about this account.
import type { LiveQueryFunction } from '../store/live-query';
import type { StoreReader } from '../store/local-store';
import type { Course, CourseDownload } from '../store/schema';

export function accountCourse(course: Course, download: CourseDownload | undefined): Course {
  const { downloadedAt: _anyAccount, ...shared } = course;
  return typeof download?.downloadedAt === 'number' ? { ...shared, downloadedAt: download.downloadedAt } : shared;
}

export function isDownloadedBy(download: CourseDownload | undefined): download is CourseDownload & { downloadedAt: number } {
  return typeof download?.downloadedAt === 'number';
}

type Reader = Pick<StoreReader, 'courses' | 'downloads'>;

// The account's courses for which `wanted` holds, ascending course id, as the account sees them.
// A relation whose course row is missing is left out.
export async function accountCourses(reader: Reader, account: string, wanted: (download: CourseDownload) => boolean): Promise<Course[]> {
  const downloads = (await reader.downloads.where('owner').equals(account).toArray()).filter(wanted);
  const courses = await Promise.all(downloads.map((download) => reader.courses.get(download.courseId)));
  const seen: Course[] = [];
  courses.forEach((course, position) => {
    if (course) seen.push(accountCourse(course, downloads[position]));
  });
  return seen.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

// The courses this account downloaded, followed live (the progress view).
export function downloadedCoursesQuery(account: string): LiveQueryFunction<Course[]> {
  return (reader) => accountCourses(reader, account, isDownloadedBy);
}

// The courses this account downloaded or saw in its last list (the offline course list).
export function offlineCourses(reader: Reader, account: string): Promise<Course[]> {
  return accountCourses(reader, account, (download) => isDownloadedBy(download) || download.listed === 1);
}
