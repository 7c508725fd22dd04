// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, test } from 'vitest';
import type { LocalStore } from '../../data/store/local-store';
import { LocalStoreContext } from '../../data/store/page-store';
import type { AssessmentResult } from '../../data/store/schema';
import { ACCOUNT, putDownloaded, course, freshStore, lesson, progressRow } from '../../../tests/unit-support/store-fixtures';
import { ProgressView } from './ProgressView';
import { resultDate } from './result-date';
import { AccountContext } from '../../data/session/account-context';

afterEach(cleanup);

const EMPTY_TEXT = 'No downloaded courses yet. Download a course to start tracking progress.';

function show(store: LocalStore) {
  return render(
    <LocalStoreContext.Provider value={store}>
      <AccountContext.Provider value={ACCOUNT}>
      <ProgressView />
    </AccountContext.Provider>
      </LocalStoreContext.Provider>,
  );
}

function result(courseId: string, score: number, completedAt: number): Omit<AssessmentResult, 'id'> {
  return { owner: ACCOUNT, courseId, assessmentId: `${courseId}-${completedAt}`, answers: [], score, completedAt, synced: 0 };
}

// What a card shows, read back from the page: bar figures and the rows of both lists.
function card(title: string) {
  const heading = screen.getByRole('heading', { name: title, level: 3 });
  const box = heading.closest('article') as HTMLElement;
  // The bar's figure, or the note shown in its place.
  const bar = (name: string) =>
    within(box).queryByRole('progressbar', { name })?.getAttribute('aria-valuenow') ??
    [...box.querySelectorAll('.progress-card__figure-note')].find((note) => note.firstElementChild?.textContent === name)?.lastElementChild?.textContent;
  const rows = (section: string) => {
    const sectionHeading = within(box).queryByRole('heading', { name: section, level: 4 });
    if (!sectionHeading) return null;
    return [...sectionHeading.parentElement!.querySelectorAll('.progress-card__row')].map((row) => [...row.children].map((part) => (part.querySelector('.progress-card__score') ?? part).textContent));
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
    // Nothing is claimed before the lists are read; once read, the course is only listed, not downloaded.
    expect(screen.queryByText(EMPTY_TEXT)).toBeNull();
    await waitFor(() => expect(screen.getByText(EMPTY_TEXT)).toBeTruthy());
    expect(cardTitles()).toEqual([]);
  });

  test('the cards are drawn once every list is read, not list by list as each arrives', async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('7', { title: 'Fractions', downloadedAt: 1 }));
    await store.lessons.bulkPut([lesson('l1', '7', 1), lesson('l2', '7', 2)]);
    await store.progress.put(progressRow('7', 'l1', { topic: 'Halves' }));
    await store.assessments.put(result('7', 80, Date.UTC(2025, 11, 14, 12)));
    // A write holding the results table keeps their list from being read until it ends.
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const writing = store.transaction(['assessments'], () => held);
    show(store);
    // The other lists are read meanwhile (a read queued after theirs has ended), and the page
    // has had its turn to draw them.
    await store.progress.toArray();
    await store.courses.toArray();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(cardTitles()).toEqual([]);
    release();
    await writing;
    await waitFor(() => expect(card('Fractions')).toEqual({ completion: '50', avgScore: '80', topics: [['Halves', '100% complete · 100% score']], history: [[resultDate(Date.UTC(2025, 11, 14, 12)), '80%']] }));
  });

  test('downloaded courses in ascending id; without records the completion is 0, without lessons there is none, and without attempts no average', async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('7', { title: 'Fractions', downloadedAt: 1 }));
    await store.lessons.bulkPut([lesson('l1', '7', 1)]);
    await putDownloaded(store, course('12', { title: 'Cells', downloadedAt: 2 }));
    await store.courses.put(course('3', { title: 'Rivers' }));
    show(store);
    await waitFor(() => expect(cardTitles()).toEqual(['Cells', 'Fractions']));
    await waitFor(() => expect(card('Fractions')).toEqual({ completion: '0', avgScore: 'No attempts yet', topics: null, history: null }));
    expect(card('Cells')).toEqual({ completion: 'No lessons yet', avgScore: 'No attempts yet', topics: null, history: null });
  });

  test('another account\'s downloads, records and results on the same computer are not shown', async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('7', { title: 'Fractions' }));
    await store.lessons.bulkPut([lesson('mine', '7', 1), lesson('theirs', '7', 2)]);
    await putDownloaded(store, course('40', { title: 'Weather' }), 'student-2');
    // The course row's own download time, from before accounts were told apart, is nobody's.
    await store.courses.put(course('3', { title: 'Rivers', downloadedAt: 5 }));
    await store.progress.put(progressRow('7', 'theirs', { owner: 'student-2', completionPercent: 50, score: 10 }));
    await store.progress.put(progressRow('40', 'theirs', { owner: 'student-2' }));
    await store.assessments.put({ ...result('7', 90, Date.UTC(2025, 0, 1, 12)), owner: 'student-2' });
    await store.progress.put(progressRow('7', 'mine', { score: 80 }));
    show(store);
    await waitFor(() => expect(cardTitles()).toEqual(['Fractions']));
    await waitFor(() => expect(card('Fractions')).toEqual({ completion: '50', avgScore: 'No attempts yet', topics: [['Topic mine', '100% complete · 80% score']], history: null }));
  });

  test('one of four lessons after an 80% test: completion 25, average 80; each lesson listed once with its latest record, the assessment line too', async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('7', { title: 'Fractions', downloadedAt: 1 }));
    await store.lessons.bulkPut([lesson('l1', '7', 1), lesson('l2', '7', 2), lesson('l3', '7', 3), lesson('l4', '7', 4)]);
    await store.progress.put(progressRow('7', 'l1', { topic: 'Halves' }));
    await store.progress.put(progressRow('99', 'l2', { topic: 'Other course' }));
    await store.progress.put(progressRow('7', 'assessment', { topic: 'Assessment', score: 60 }));
    await store.progress.put(progressRow('7', 'l1', { topic: 'Halves, renamed' }));
    await store.progress.put(progressRow('7', 'assessment', { topic: 'Assessment', score: 100 }));
    await store.assessments.put(result('7', 60, Date.UTC(2025, 11, 13, 12)));
    await store.assessments.put(result('7', 100, Date.UTC(2025, 11, 14, 12)));
    await store.assessments.put(result('99', 0, Date.UTC(2025, 11, 14, 12)));
    show(store);
    await waitFor(() => expect(card('Fractions').history).toHaveLength(2));
    expect(card('Fractions')).toEqual({
      completion: '25',
      avgScore: '80',
      topics: [
        ['Halves, renamed', '100% complete · 100% score'],
        ['Assessment', '100% complete · 100% score'],
      ],
      history: [
        [resultDate(Date.UTC(2025, 11, 13, 12)), '60%'],
        [resultDate(Date.UTC(2025, 11, 14, 12)), '100%'],
      ],
    });
  });

  test('follows new records, results, sync marks and downloads while on screen', async () => {
    const { store } = freshStore();
    await putDownloaded(store, course('7', { title: 'Fractions', downloadedAt: 1 }));
    show(store);
    await waitFor(() => expect(cardTitles()).toEqual(['Fractions']));

    await store.progress.put(progressRow('7', 'l1', { topic: 'Halves', score: 50 }));
    await waitFor(() => expect(card('Fractions').topics).toEqual([['Halves', '100% complete · 50% score']]));
    expect(card('Fractions').avgScore).toBe('No attempts yet');
    expect(card('Fractions').completion).toBe('No lessons yet');

    // A download that stores the lessons shows in the figure at once.
    await store.lessons.bulkPut([lesson('l1', '7', 1), lesson('l2', '7', 2)]);
    await waitFor(() => expect(card('Fractions').completion).toBe('50'));

    await store.assessments.put(result('7', 40, Date.UTC(2025, 0, 2, 12)));
    await waitFor(() => expect(card('Fractions').history).toEqual([[resultDate(Date.UTC(2025, 0, 2, 12)), '40%']]));
    expect(card('Fractions').avgScore).toBe('40');

    await putDownloaded(store, course('3', { title: 'Rivers', downloadedAt: 5 }));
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
