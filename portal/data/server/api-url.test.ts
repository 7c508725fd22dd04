import { describe, expect, it } from 'vitest';
import { joinApiUrl } from './api-url';

describe('joinApiUrl', () => {
  it.each([
    // base URL, path, query, URL
    ['https://host/documents/api', '/courses', undefined, 'https://host/documents/api/courses'],
    ['https://host/documents/api/', '/courses', undefined, 'https://host/documents/api/courses'],
    ['https://host/documents/api', 'courses', undefined, 'https://host/documents/api/courses'],
    ['https://host/documents/api//', '//auth/local', undefined, 'https://host/documents/api/auth/local'],
    ['https://host:8443/documents/api', '/courses/c7', 'populate=deep', 'https://host:8443/documents/api/courses/c7?populate=deep'],
    ['https://host/documents/api', '/progress/bulk', '', 'https://host/documents/api/progress/bulk'],
  ])('%s + %s (query %j) is %s', (base, path, query, url) => {
    expect(joinApiUrl(base, path, query)).toBe(url);
  });
});
