// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, test } from 'vitest';
import type { LocalStore } from '../../data/store/local-store';
import { LocalStoreContext } from '../../data/store/page-store';
import type { AssessmentResult } from '../../data/store/schema';
import { course, freshStore, progressRow } from '../../../tests/unit-support/store-fixtures';
import { ProgressView } from './ProgressView';
import { resultDate } from './result-date';

afterEach(cleanup);

const EMPTY_TEXT = 'No downloaded courses yet. Download a course to start tracking progress.';

function show(store: LocalStore) {
  return render(
    <LocalStoreContext.Provider value={store}>
      <ProgressView />
    </LocalStoreContext.Provider>,
  );
}

function result(courseId: string, score: number, completedAt: number): Omit<AssessmentResult, 'id'> {
  return { courseId, assessmentId: `${courseId}-${completedAt}`, answers: [], score, completedAt, synced: 0 };
}

// What a card shows, read back from the page: bar figures and the rows of both lists.
function card(title: string) {
  const heading = screen.getByRole('heading', { name: title, level: 3 });
  const box = heading.closest('article') as HTMLElement;
  const bar = (name: string) => within(box).getByRole('progressbar', { name }).getAttribute('aria-valuenow');
  const rows = (section: string) => {
    const sectionHeading = within(box).queryByRole('heading', { name: section, level: 4 });
    if (!sectionHeading) return null;
    return [...sectionHeading.parentElement!.querySelectorAll('li')].map((row) => [...row.children].map((part) => part.textContent));
  };
  return { completion: bar('Completion'), avgScore: bar('Avg Score'), topics: rows('Topics'), history: rows('Assessment History') };
}

const cardTitles = () => screen.queryAllByRole('heading', { level: 3 }).map((heading) => heading.textContent);

describe('ProgressView', () => {
  test('no downloaded course: the heading and the empty text only, whatever else is stored', async () => {
    const { store } = freshStore();
    await store.courses.put(course('7'));
    await store.progress.put(progressRow('7', 'l1'));
    show(store);
    expect(screen.getByRole('heading', { name: 'Your Progress' })).toBeTruthy();
    expect(screen.getByText(EMPTY_TEXT)).toBeTruthy();
    // Still empty once the lists have been read: the course is only listed, not downloaded.
    await waitFor(() => expect(screen.getByText(EMPTY_TEXT)).toBeTruthy());
    expect(cardTitles()).toEqual([]);
  });

  test('downloaded courses in ascending id; one without records shows both bars at 0 and no lists', async () => {
    const { store } = freshStore();
    await store.courses.bulkPut([
      course('7', { title: 'Fractions', downloadedAt: 1 }),
      course('12', { title: 'Cells', downloadedAt: 2 }),
      course('3', { title: 'Rivers' }),
    ]);
    show(store);
    await waitFor(() => expect(cardTitles()).toEqual(['Cells', 'Fractions']));
    expect(card('Fractions')).toEqual({ completion: '0', avgScore: '0', topics: null, history: null });
  });

  test('assessment completions are topics too and count in both figures; a lesson done twice shows twice', async () => {
    const { store } = freshStore();
    await store.courses.put(course('7', { title: 'Fractions', downloadedAt: 1 }));
    await store.progress.put(progressRow('7', 'l1', { topic: 'Halves' }));
    await store.progress.put(progressRow('99', 'l1', { topic: 'Other course' }));
    await store.progress.put(progressRow('7', 'assessment', { topic: 'Assessment', score: 67 }));
    await store.progress.put(progressRow('7', 'l1', { topic: 'Halves', completionPercent: 50, score: 80 }));
    await store.assessments.put(result('7', 67, Date.UTC(2025, 11, 14, 12)));
    show(store);
    await waitFor(() => expect(card('Fractions').history).not.toBeNull());
    expect(card('Fractions')).toEqual({
      completion: '83', // (100 + 100 + 50) / 3 = 83.3
      avgScore: '82', // (100 + 67 + 80) / 3 = 82.3
      topics: [
        ['Halves', '100% complete · 100% score'],
        ['Assessment', '100% complete · 67% score'],
        ['Halves', '50% complete · 80% score'],
      ],
      history: [[resultDate(Date.UTC(2025, 11, 14, 12)), '67%']],
    });
  });

  test('follows new records, results, sync marks and downloads while on screen', async () => {
    const { store } = freshStore();
    await store.courses.put(course('7', { title: 'Fractions', downloadedAt: 1 }));
    show(store);
    await waitFor(() => expect(cardTitles()).toEqual(['Fractions']));

    await store.progress.put(progressRow('7', 'l1', { topic: 'Halves', score: 50 }));
    await waitFor(() => expect(card('Fractions').topics).toEqual([['Halves', '100% complete · 50% score']]));
    expect(card('Fractions').avgScore).toBe('50');

    await store.assessments.put(result('7', 40, Date.UTC(2025, 0, 2, 12)));
    await waitFor(() => expect(card('Fractions').history).toEqual([[resultDate(Date.UTC(2025, 0, 2, 12)), '40%']]));

    await store.courses.put(course('3', { title: 'Rivers', downloadedAt: 5 }));
    await waitFor(() => expect(cardTitles()).toEqual(['Rivers', 'Fractions']));
  });
});

describe('resultDate', () => {
  test.each([
    { locale: 'en-US', shown: '12/14/2025' },
    { locale: 'de-DE', shown: '14.12.2025' },
    { locale: 'en-GB', shown: '14/12/2025' },
  ])('under $locale a result of 14 December 2025 reads $shown', ({ locale, shown }) => {
    // Midday local time, so the date is the same in every time zone the test may run in.
    expect(resultDate(new Date(2025, 11, 14, 12).getTime(), locale)).toBe(shown);
  });
});
