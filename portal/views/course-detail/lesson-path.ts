// The lesson page of a lesson, and the assessment page of a course. Each id fills exactly
// one path segment, whatever it holds; the router decodes it back to the same text.
export function lessonPath(courseId: string, lessonId: string): string {
  return `/courses/${encodeURIComponent(courseId)}/lessons/${encodeURIComponent(lessonId)}`;
}

export function assessmentPath(courseId: string): string {
  return `/courses/${encodeURIComponent(courseId)}/assessment`;
}
