// The portal's routes and the rule that matches a page path against them.
// Pure: no DOM, no history; the router feeds it location.pathname.
import { ROUTE_PATHS, type RouteName } from './paths';

export interface RouteDefinition {
  name: RouteName;
  pattern: string;
  // Guarded routes are shown only inside the session guard and the application frame.
  guarded: boolean;
}

export type RouteParams = Record<string, string>;

export interface RouteMatch {
  route: RouteDefinition;
  params: RouteParams;
}

export const ROUTES: readonly RouteDefinition[] = [
  { name: 'login', pattern: ROUTE_PATHS.login, guarded: false },
  { name: 'home', pattern: ROUTE_PATHS.home, guarded: true },
  { name: 'courses', pattern: ROUTE_PATHS.courses, guarded: true },
  { name: 'course', pattern: ROUTE_PATHS.course, guarded: true },
  { name: 'lesson', pattern: ROUTE_PATHS.lesson, guarded: true },
  { name: 'assessment', pattern: ROUTE_PATHS.assessment, guarded: true },
  { name: 'progress', pattern: ROUTE_PATHS.progress, guarded: true },
];

// Trailing slashes carry no meaning ("/courses/" is "/courses"); inner empty segments do,
// so "/courses//x" matches nothing rather than quietly becoming "/courses/x".
function segmentsOf(path: string): string[] {
  const trimmed = path.replace(/\/+$/, '');
  return trimmed === '' ? [] : trimmed.replace(/^\//, '').split('/');
}

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    // A malformed escape such as "%E0%A4" cannot be decoded; the text as typed is the best key.
    return segment;
  }
}

// Literal segments compare without regard to letter case; parameters take exactly one
// non-empty segment, percent-decoded and kept as text (identifiers are never numbers).
export function matchPattern(pattern: string, path: string): RouteParams | null {
  if (!path.startsWith('/')) return null;
  const expected = segmentsOf(pattern);
  const actual = segmentsOf(path);
  if (expected.length !== actual.length) return null;
  const params: RouteParams = {};
  for (let i = 0; i < expected.length; i++) {
    const want = expected[i]!;
    const got = actual[i]!;
    if (want.startsWith(':')) {
      if (got === '') return null;
      params[want.slice(1)] = decodeSegment(got);
    } else if (want.toLowerCase() !== got.toLowerCase()) {
      return null;
    }
  }
  return params;
}

// There is no catch-all: a path that matches no route yields null and shows nothing.
export function matchRoute(path: string, routes: readonly RouteDefinition[] = ROUTES): RouteMatch | null {
  for (const route of routes) {
    const params = matchPattern(route.pattern, path);
    if (params) return { route, params };
  }
  return null;
}
