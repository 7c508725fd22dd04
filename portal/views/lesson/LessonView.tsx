// One lesson (/courses/:courseId/lessons/:lessonId). Empty until the lesson page is built.
export function LessonView(_props: { courseId: string; lessonId: string }) {
  return null;
}
