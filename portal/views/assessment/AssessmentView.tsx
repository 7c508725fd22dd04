// The course assessment (/courses/:courseId/assessment). Empty until the quiz is built.
export function AssessmentView(_props: { courseId: string }) {
  return null;
}
