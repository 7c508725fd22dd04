// The course page of a course. The id fills exactly one path segment, whatever it holds;
// the router decodes it back to the same text.
export function courseDetailPath(courseId: string): string {
  return `/courses/${encodeURIComponent(courseId)}`;
}
