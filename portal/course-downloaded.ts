// Whether a course is downloaded: its record carries the time of its download. A server
// item, or a row the list stored before any download, carries none (null counts as none).
// Pure, and apart from the data layer so that presentational views may ask it too.
export function isDownloaded(course: { downloadedAt?: number | null } | undefined): boolean {
  return course !== undefined && course.downloadedAt !== undefined && course.downloadedAt !== null;
}
