// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { CourseCard, type CourseCardCourse } from './CourseCard';
import { CourseListContent } from './CourseListContent';

afterEach(cleanup);

const full: CourseCardCourse = {
  id: '7',
  title: 'Living Cells',
  description: 'What cells are made of.',
  grade: 7,
  subject: 'Biology',
  thumbnailUrl: 'https://localhost:8443/uploads/thumbnails/cells.svg',
  downloadedAt: 1_700_000_000_000,
};

describe('CourseCard', () => {
  it('shows every part of a full course, in order, as one link to the course page', () => {
    const { container } = render(<CourseCard course={full} progressPercent={40} />);
    const link = container.querySelector('a')!;
    expect(link.getAttribute('href')).toBe('/courses/7');
    expect([...link.children].map((child) => child.className.split(' ')[0])).toEqual([
      'course-card__thumbnail',
      'course-card__meta',
      'course-card__title',
      'course-card__description',
      'course-card__badge',
      'progress-bar',
    ]);
    const image = link.querySelector('img')!;
    expect(image.getAttribute('src')).toBe(full.thumbnailUrl);
    expect(image.getAttribute('alt')).toBe('');
    expect(link.querySelector('.course-card__meta')!.textContent).toBe('7 \u00b7 Biology');
    expect(link.querySelector('h3')!.textContent).toBe('Living Cells');
    expect(link.querySelector('.course-card__badge')!.textContent).toBe('Downloaded');
    expect(link.querySelector('[role="progressbar"]')!.getAttribute('aria-valuenow')).toBe('40');
    expect(link.querySelector('.progress-bar__labels')!.textContent).toBe('Progress40%');
  });

  it.each([
    // course changes, progress, meta line, parts present
    ['only id and title', { id: 'x', title: 'T' }, undefined, ' \u00b7 ', ['course-card__meta', 'course-card__title']],
    ['no grade', { id: 'x', title: 'T', subject: 'Art' }, 0, ' \u00b7 Art', ['course-card__meta', 'course-card__title']],
    ['a text grade, no subject', { id: 'x', title: 'T', grade: 'K' }, undefined, 'K \u00b7 ', ['course-card__meta', 'course-card__title']],
    ['grade 0 is shown', { id: 'x', title: 'T', grade: 0, subject: 'Math' }, undefined, '0 \u00b7 Math', ['course-card__meta', 'course-card__title']],
    ['empty thumbnail and description', { id: 'x', title: 'T', thumbnailUrl: '', description: '' }, undefined, ' \u00b7 ', ['course-card__meta', 'course-card__title']],
    ['downloaded at time 0', { id: 'x', title: 'T', downloadedAt: 0 }, undefined, ' \u00b7 ', ['course-card__meta', 'course-card__title', 'course-card__badge']],
    ['some progress', { id: 'x', title: 'T' }, 1, ' \u00b7 ', ['course-card__meta', 'course-card__title', 'progress-bar']],
  ] as const)('%s', (_case, course, progress, meta, parts) => {
    const { container } = render(<CourseCard course={course as CourseCardCourse} progressPercent={progress} />);
    const link = container.querySelector('a')!;
    expect(link.querySelector('.course-card__meta')!.textContent).toBe(meta);
    expect([...link.children].map((child) => child.className.split(' ')[0])).toEqual(parts);
  });

  it('a cover that fails to load leaves the layout of a course without a cover; a new address is tried', () => {
    const parts = (container: Element) => [...container.querySelector('a')!.children].map((child) => child.className.split(' ')[0]);
    const { container, rerender } = render(<CourseCard course={full} />);
    const { container: without } = render(<CourseCard course={{ ...full, thumbnailUrl: undefined }} />);
    fireEvent.error(container.querySelector('img')!);
    expect(container.querySelector('img')).toBeNull();
    expect(parts(container)).toEqual(parts(without));

    rerender(<CourseCard course={{ ...full, thumbnailUrl: 'https://localhost:8443/uploads/thumbnails/other.svg' }} />);
    expect(container.querySelector('img')?.getAttribute('src')).toBe('https://localhost:8443/uploads/thumbnails/other.svg');
  });

  it('keeps an id with "/" and "?" inside one path segment of its link', () => {
    const { container } = render(<CourseCard course={{ id: 'a/b?c', title: 'T' }} />);
    expect(container.querySelector('a')!.getAttribute('href')).toBe('/courses/a%2Fb%3Fc');
  });
});

describe('CourseListContent', () => {
  const noProgress = () => 0;

  it('shows six pulsing placeholders and no heading while loading', () => {
    const { container, queryByRole } = render(<CourseListContent courses={undefined} isLoading online progressOf={noProgress} />);
    expect(container.querySelectorAll('.course-list__placeholder.pulse')).toHaveLength(6);
    expect(queryByRole('heading')).toBeNull();
  });

  it('shows the heading and one card per course in the given order, each with its own progress', () => {
    const courses = [{ id: '12', title: 'B' }, { id: '7', title: 'A' }, { id: '3', title: 'C' }];
    const progress: Record<string, number> = { '7': 100, '3': 0 };
    const { container, getByRole } = render(
      <CourseListContent courses={courses} isLoading={false} online progressOf={(id) => progress[id] ?? 0} />,
    );
    expect(getByRole('heading', { level: 2 }).textContent).toBe('Available Courses');
    expect([...container.querySelectorAll('h3')].map((title) => title.textContent)).toEqual(['B', 'A', 'C']);
    const bars = [...container.querySelectorAll('a')].map((card) => card.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow') ?? null);
    expect(bars).toEqual([null, '100', null]);
  });

  it.each([
    ['an empty list online', [], true, ['No courses found.', 'Your account has no courses assigned yet.']],
    ['no result online', undefined, true, ['No courses found.', 'Your account has no courses assigned yet.']],
    ['an empty list offline', [], false, ['No downloaded courses.', 'Connect to the internet and tap Sync to download your courses for offline use.']],
    ['no result offline', undefined, false, ['No downloaded courses.', 'Connect to the internet and tap Sync to download your courses for offline use.']],
  ])('%s shows the matching empty state', (_case, courses, online, texts) => {
    const { container } = render(<CourseListContent courses={courses} isLoading={false} online={online} progressOf={noProgress} />);
    const empty = container.querySelector('.course-list__empty')!;
    expect([...empty.querySelectorAll('p')].map((line) => line.textContent)).toEqual(texts);
    expect(empty.querySelector('[aria-hidden="true"]')!.textContent).toBe('\u{1F4DA}');
    if (!online) expect(empty.querySelector('strong')!.textContent).toBe('Sync');
    expect(container.querySelector('h2')).toBeNull();
  });
});
