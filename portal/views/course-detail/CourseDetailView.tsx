// The page of one course (/courses/:courseId). Empty until the course page is built.
export function CourseDetailView(_props: { courseId: string }) {
  return null;
}
