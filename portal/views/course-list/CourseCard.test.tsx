// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { CourseCard, type CourseCardCourse } from './CourseCard';
import { CourseListContent, type CourseListContentProps } from './CourseListContent';

afterEach(cleanup);

const full: CourseCardCourse = {
  id: '7',
  title: 'Living Cells',
  description: 'What cells are made of.',
  grade: 7,
  subject: 'Biology',
  thumbnailUrl: 'https://localhost:8443/uploads/thumbnails/cells.svg',
};

describe('CourseCard', () => {
  it('shows every part of a full course, in order, as one link to the course page', () => {
    const { container } = render(<CourseCard course={full} downloaded progressPercent={40} />);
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
    // course changes, downloaded, progress, meta line, parts present
    ['only id and title', { id: 'x', title: 'T' }, false, undefined, ' \u00b7 ', ['course-card__meta', 'course-card__title']],
    ['no grade', { id: 'x', title: 'T', subject: 'Art' }, false, 0, ' \u00b7 Art', ['course-card__meta', 'course-card__title']],
    ['a text grade, no subject', { id: 'x', title: 'T', grade: 'K' }, false, undefined, 'K \u00b7 ', ['course-card__meta', 'course-card__title']],
    ['grade 0 is shown', { id: 'x', title: 'T', grade: 0, subject: 'Math' }, false, undefined, '0 \u00b7 Math', ['course-card__meta', 'course-card__title']],
    ['empty thumbnail and description', { id: 'x', title: 'T', thumbnailUrl: '', description: '' }, false, undefined, ' \u00b7 ', ['course-card__meta', 'course-card__title']],
    ['downloaded', { id: 'x', title: 'T' }, true, undefined, ' \u00b7 ', ['course-card__meta', 'course-card__title', 'course-card__badge']],
    // A download time the item itself carries is not the student's download.
    ['an item that carries a download time', { id: 'x', title: 'T', downloadedAt: 5 }, false, undefined, ' \u00b7 ', ['course-card__meta', 'course-card__title']],
    ['some progress', { id: 'x', title: 'T' }, false, 1, ' \u00b7 ', ['course-card__meta', 'course-card__title', 'progress-bar']],
  ] as const)('%s', (_case, course, downloaded, progress, meta, parts) => {
    const { container } = render(<CourseCard course={course as CourseCardCourse} downloaded={downloaded} progressPercent={progress} />);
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
  const base: CourseListContentProps = {
    courses: undefined,
    isLoading: false,
    online: true,
    serverUnreachable: false,
    onTryAgain: () => {},
    isDownloaded: () => false,
    progressOf: () => undefined,
  };

  it('shows six pulsing placeholders and no heading while loading', () => {
    const { container, queryByRole } = render(<CourseListContent {...base} isLoading />);
    expect(container.querySelectorAll('.course-list__placeholder.pulse')).toHaveLength(6);
    expect(queryByRole('heading')).toBeNull();
  });

  it('shows the heading and one card per course in the given order, each with its own badge and progress', () => {
    const courses = [{ id: '12', title: 'B' }, { id: '7', title: 'A' }, { id: '3', title: 'C' }];
    const progress: Record<string, number> = { '7': 100, '3': 0 };
    const { container, getByRole } = render(
      <CourseListContent {...base} courses={courses} isDownloaded={(id) => id === '3'} progressOf={(id) => progress[id]} />,
    );
    expect(getByRole('heading', { level: 2 }).textContent).toBe('Available Courses');
    expect([...container.querySelectorAll('h3')].map((title) => title.textContent)).toEqual(['B', 'A', 'C']);
    const cards = [...container.querySelectorAll('a')];
    expect(cards.map((card) => card.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow') ?? null)).toEqual([null, '100', null]);
    expect(cards.map((card) => card.querySelector('.course-card__badge')?.textContent ?? null)).toEqual([null, null, 'Downloaded']);
  });

  const NO_COURSES = ['No courses found.', 'Your account has no courses assigned yet.'];
  const NOTHING_DOWNLOADED = ['No downloaded courses.', 'Connect to the internet and tap Sync to download your courses for offline use.'];
  const UNREACHABLE = ['The school\'s server could not be reached.', 'Your courses will show here once it answers.'];
  it.each([
    ['an empty list online', [], true, false, NO_COURSES],
    ['no result online', undefined, true, false, NO_COURSES],
    ['an empty list offline', [], false, false, NOTHING_DOWNLOADED],
    ['no result offline', undefined, false, false, NOTHING_DOWNLOADED],
    ['the server unreachable online', undefined, true, true, UNREACHABLE],
    // Offline, the connection is what is missing: the Sync sentence says what to do.
    ['the server unreachable offline', undefined, false, true, NOTHING_DOWNLOADED],
  ])('%s shows the matching empty state', (_case, courses, online, serverUnreachable, texts) => {
    let pressed = 0;
    const { container } = render(
      <CourseListContent {...base} courses={courses} online={online} serverUnreachable={serverUnreachable} onTryAgain={() => (pressed += 1)} />,
    );
    const empty = container.querySelector('.course-list__empty')!;
    expect([...empty.querySelectorAll('p')].map((line) => line.textContent)).toEqual(texts);
    expect(empty.querySelector('[aria-hidden="true"]')).not.toBeNull();
    if (texts === NOTHING_DOWNLOADED) expect(empty.querySelector('strong')!.textContent).toBe('Sync');
    const tryAgain = [...empty.querySelectorAll('button')].filter((button) => button.textContent === 'Try again');
    expect(tryAgain).toHaveLength(texts === UNREACHABLE ? 1 : 0);
    tryAgain[0]?.click();
    expect(pressed).toBe(tryAgain.length);
    expect(container.querySelector('h2')).toBeNull();
  });
});
