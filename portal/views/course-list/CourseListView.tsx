// The course list ("/courses"). Empty until the course list is built.
export function CourseListView() {
  return null;
}
