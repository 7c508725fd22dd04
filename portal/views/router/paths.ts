// The portal's page paths, written once: the route table matches against them and every
// link, redirect and navigation is made from them. A parameter is written ":name"; an id
// fills exactly one path segment, whatever it holds, and the router decodes it back to the
// same text. Pure.

export const ROUTE_PATHS = {
  login: '/login',
  home: '/',
  courses: '/courses',
  course: '/courses/:courseId',
  lesson: '/courses/:courseId/lessons/:lessonId',
  assessment: '/courses/:courseId/assessment',
  progress: '/progress',
} as const;

export type RouteName = keyof typeof ROUTE_PATHS;

function fill(pattern: string, params: Readonly<Record<string, string>>): string {
  return pattern.replace(/:(\w+)/g, (_parameter, name: string) => encodeURIComponent(params[name]!));
}

export function courseDetailPath(courseId: string): string {
  return fill(ROUTE_PATHS.course, { courseId });
}

export function lessonPath(courseId: string, lessonId: string): string {
  return fill(ROUTE_PATHS.lesson, { courseId, lessonId });
}

export function assessmentPath(courseId: string): string {
  return fill(ROUTE_PATHS.assessment, { courseId });
}
