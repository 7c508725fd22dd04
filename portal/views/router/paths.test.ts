import { describe, expect, it } from 'vitest';
import { assessmentPath, courseDetailPath, lessonPath } from './paths';
import { matchRoute } from './route-table';

describe('page paths', () => {
  // Whatever an id holds, the path made for it is matched by its own route, with the same id.
  it.each(['7', 'a b', 'a/b?c#d', '100%', 'été', 'assessment', 'lessons'])('the ids %j come back from the route table', (id) => {
    const made = [
      [courseDetailPath(id), 'course', { courseId: id }],
      [lessonPath(id, id), 'lesson', { courseId: id, lessonId: id }],
      [assessmentPath(id), 'assessment', { courseId: id }],
    ] as const;
    for (const [path, name, params] of made) {
      const match = matchRoute(path);
      expect({ path, name: match?.route.name, params: match?.params }).toEqual({ path, name, params });
    }
  });
});
