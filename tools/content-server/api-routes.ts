// The calls the portal makes, under the API prefix, plus the public uploads folder.
// Route names are what tests use to steer one call (see route-controls.ts).

export const API_PREFIX = '/documents/api';
export const UPLOADS_PREFIX = '/uploads/';

export const ROUTE_NAMES = ['auth', 'courses', 'course', 'progress', 'assessments', 'media'] as const;
export type RouteName = (typeof ROUTE_NAMES)[number];

export function isRouteName(value: string): value is RouteName {
  return (ROUTE_NAMES as readonly string[]).includes(value);
}

export type RouteMatch =
  | { kind: 'route'; route: RouteName; method: 'GET' | 'POST'; param?: string }
  | { kind: 'wrong-method'; route: RouteName; allowed: 'GET' | 'POST' }
  | { kind: 'none' };

function decodeSegment(segment: string): string | undefined {
  try {
    return decodeURIComponent(segment);
  } catch {
    return undefined;
  }
}

/** Finds the route of a path; the method only decides between a match and a 405. */
export function matchRoute(method: string, pathname: string): RouteMatch {
  const found = routeOf(pathname);
  if (!found) return { kind: 'none' };
  const allowed = found.route === 'auth' || found.route === 'progress' || found.route === 'assessments' ? 'POST' : 'GET';
  // Media files also answer HEAD, which players may use to learn a file's size.
  if (method !== allowed && !(found.route === 'media' && method === 'HEAD')) return { kind: 'wrong-method', route: found.route, allowed };
  return { kind: 'route', route: found.route, method: allowed, ...(found.param === undefined ? {} : { param: found.param }) };
}

function routeOf(pathname: string): { route: RouteName; param?: string } | undefined {
  if (pathname.startsWith(UPLOADS_PREFIX)) {
    const name = decodeSegment(pathname.slice(UPLOADS_PREFIX.length));
    return name ? { route: 'media', param: name } : undefined;
  }
  if (!pathname.startsWith(API_PREFIX + '/')) return undefined;
  const rest = pathname.slice(API_PREFIX.length);
  switch (rest) {
    case '/auth/local':
      return { route: 'auth' };
    case '/courses':
      return { route: 'courses' };
    case '/progress/bulk':
      return { route: 'progress' };
    case '/assessments/bulk':
      return { route: 'assessments' };
  }
  const course = /^\/courses\/([^/]+)$/.exec(rest);
  if (course) {
    const id = decodeSegment(course[1]!);
    return id === undefined ? undefined : { route: 'course', param: id };
  }
  return undefined;
}
