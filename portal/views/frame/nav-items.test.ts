import { describe, expect, it } from 'vitest';
import { isNavItemActive, NAV_ITEMS } from './nav-items';

describe('isNavItemActive', () => {
  it.each([
    // current path, the active item's label (or none)
    ['/courses', 'Courses'],
    ['/COURSES', 'Courses'],
    ['/courses/', 'Courses'],
    ['/courses/abc', 'Courses'],
    ['/courses/abc/assessment', 'Courses'],
    ['/courses/abc/lessons/x', 'Courses'],
    ['/progress', 'Progress'],
    ['/Progress/', 'Progress'],
    ['/coursesX', null],
    ['/progressive', null],
    ['/', null],
    ['/login', null],
  ])('on %s the active item is %s', (path, activeLabel) => {
    const active = NAV_ITEMS.filter((item) => isNavItemActive(path, item.to)).map((item) => item.label);
    expect(active).toEqual(activeLabel ? [activeLabel] : []);
  });
});
