// The sidebar's navigation items and the rule that marks one as the current page.
import { ROUTE_PATHS } from '../router/paths';

export interface NavItemDefinition {
  to: string;
  label: string;
  icon: string;
}

export const NAV_ITEMS: readonly NavItemDefinition[] = [
  { to: ROUTE_PATHS.courses, label: 'Courses', icon: '\u{1F4DA}' },
  { to: ROUTE_PATHS.progress, label: 'Progress', icon: '\u{1F4CA}' },
];

// Active on the item's own path and everything below it, so a lesson keeps "Courses"
// lit, while a path that merely starts with the same letters ("/coursesX") does not.
export function isNavItemActive(pathname: string, to: string): boolean {
  const path = pathname.toLowerCase();
  const target = to.toLowerCase();
  return path === target || path.startsWith(target + '/');
}
