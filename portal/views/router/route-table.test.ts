import { describe, expect, it } from 'vitest';
import { matchRoute } from './route-table';

describe('matchRoute', () => {
  it.each([
    // path, route name, params
    ['/', 'home', {}],
    ['/login', 'login', {}],
    ['/LOGIN/', 'login', {}],
    ['/courses', 'courses', {}],
    ['/COURSES/', 'courses', {}],
    ['/courses///', 'courses', {}],
    ['/progress', 'progress', {}],
    ['/Progress/', 'progress', {}],
    ['/courses/abc', 'course', { courseId: 'abc' }],
    // Parameter values keep their case and stay texts, even when they look like numbers.
    ['/Courses/AbC', 'course', { courseId: 'AbC' }],
    ['/courses/007', 'course', { courseId: '007' }],
    ['/courses/a%20b', 'course', { courseId: 'a b' }],
    ['/courses/a%2Fb', 'course', { courseId: 'a/b' }],
    ['/courses/%C3%A9t%C3%A9', 'course', { courseId: 'été' }],
    // A malformed escape cannot be decoded: the segment is kept as it stands.
    ['/courses/100%', 'course', { courseId: '100%' }],
    ['/courses/abc/', 'course', { courseId: 'abc' }],
    ['/courses/abc/lessons/l-1', 'lesson', { courseId: 'abc', lessonId: 'l-1' }],
    ['/courses/abc/LESSONS/l-1/', 'lesson', { courseId: 'abc', lessonId: 'l-1' }],
    ['/courses/abc/assessment', 'assessment', { courseId: 'abc' }],
    ['/courses/abc/Assessment/', 'assessment', { courseId: 'abc' }],
    // A course whose id is literally "assessment" is still a course page.
    ['/courses/assessment', 'course', { courseId: 'assessment' }],
  ])('%s shows %s', (path, name, params) => {
    const match = matchRoute(path);
    expect(match?.route.name).toBe(name);
    expect(match?.params).toEqual(params);
  });

  it.each([
    '/nowhere',
    '/coursesX',
    '/courses/abc/lessons',
    '/courses/abc/lessons/',
    '/courses//lessons/x',
    '/courses/abc/assessment/extra',
    '/courses/abc/lessons/x/y',
    '/login/again',
    '//courses',
    '/progress/2024',
    'courses',
    '',
  ])('%j matches no route', (path) => {
    expect(matchRoute(path)).toBeNull();
  });
});
