// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { QueryCache } from '../../data/query/query-cache';
import { QueryCacheProvider } from '../../data/query/query-cache-provider';
import type { LocalStore } from '../../data/store/local-store';
import { LocalStoreContext } from '../../data/store/page-store';
import type { Answer, Question } from '../../data/store/schema';
import { ACCOUNT, answer, freshStore } from '../../../tests/unit-support/store-fixtures';
import { quietPage } from '../../../tests/unit-support/quiet-page';
import { AssessmentView } from './AssessmentView';
import { AccountContext } from '../../data/session/account-context';

afterEach(cleanup);

function question(id: string, courseId = 'c1', fields: Partial<Question> = {}): Question {
  return { id, courseId, lessonId: 'l1', assessmentId: 'a1', text: `Question text ${id}`, ...fields };
}

// Questions q1..qN of course c1, each with a right choice "<q>-right" and a wrong one "<q>-wrong".
async function courseWithQuestions(count: number): Promise<{ store: LocalStore; factory: IDBFactory }> {
  const fresh = freshStore();
  const questions = Array.from({ length: count }, (_, index) => question(`q${index + 1}`));
  const answers: Answer[] = questions.flatMap((q) => [
    { ...answer(`${q.id}-right`, q.id, true), text: `Right for ${q.id}` },
    { ...answer(`${q.id}-wrong`, q.id, false), text: `Wrong for ${q.id}` },
  ]);
  await fresh.store.questions.bulkPut(questions);
  await fresh.store.answers.bulkPut(answers);
  return fresh;
}

function show(store: LocalStore, cache = new QueryCache(quietPage), courseId = 'c1') {
  return render(
    <LocalStoreContext.Provider value={store}>
      <AccountContext.Provider value={ACCOUNT}>
      <QueryCacheProvider cache={cache}>
        <AssessmentView courseId={courseId} />
      </QueryCacheProvider>
    </AccountContext.Provider>
      </LocalStoreContext.Provider>,
  );
}

const choice = (text: string) => screen.getByRole('radio', { name: new RegExp(`^${text}`) });
const press = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const headerBar = () => screen.getByRole('progressbar', { name: 'Assessment progress' });

async function answerCurrent(kind: 'Right' | 'Wrong', questionId: string, next: 'Next Question' | 'Finish') {
  await screen.findByText(`Question text ${questionId}`);
  fireEvent.click(await screen.findByRole('radio', { name: `${kind} for ${questionId}` }));
  press(next);
}

describe('AssessmentView', () => {
  test('no stored questions: only the empty text', async () => {
    const { store } = freshStore();
    show(store);
    expect(await screen.findByText('No questions found. Download the course to access the assessment.')).toBeTruthy();
    expect(screen.queryByRole('radiogroup')).toBeNull();
  });

  test.each([
    { count: 3, right: 2, line: '2 / 3 correct', score: '67%' },
    { count: 8, right: 1, line: '1 / 8 correct', score: '13%' },
    { count: 1, right: 0, line: '0 / 1 correct', score: '0%' },
  ])('$right of $count right: "$line" and $score, stored with the completion record in order', async ({ count, right, line, score }) => {
    const { store } = await courseWithQuestions(count);
    show(store);
    for (let index = 1; index <= count; index += 1) {
      const last = index === count;
      await screen.findByText(`Question ${index} of ${count}`);
      expect(headerBar().getAttribute('aria-valuenow')).toBe(String(Math.floor((index / count) * 100 + 0.5)));
      await answerCurrent(index <= right ? 'Right' : 'Wrong', `q${index}`, last ? 'Finish' : 'Next Question');
    }
    expect(await screen.findByRole('heading', { name: 'Assessment Complete' })).toBeTruthy();
    expect(screen.getByText(line)).toBeTruthy();
    expect(screen.getByText(score)).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Back to Course' }).getAttribute('href')).toBe('/courses/c1');

    const [result, ...moreResults] = await store.assessments.toArray();
    expect(moreResults).toEqual([]);
    expect(result!.score).toBe(Number.parseInt(score, 10));
    expect(result!.answers.map((entry) => entry.questionId)).toEqual(Array.from({ length: count }, (_, index) => `q${index + 1}`));
    const progress = await store.progress.toArray();
    expect(progress).toEqual([expect.objectContaining({ courseId: 'c1', lessonId: 'assessment', topic: 'Assessment', score: result!.score, synced: 0 })]);
  });

  test('the header reads "Question 1 of 4" at 25 % and "Question 4 of 4" full; only the last button reads "Finish"', async () => {
    const { store } = await courseWithQuestions(4);
    show(store);
    await screen.findByText('Question 1 of 4');
    expect(headerBar().getAttribute('aria-valuenow')).toBe('25');
    expect(screen.getByRole('button', { name: 'Next Question' })).toBeTruthy();
    for (const id of ['q1', 'q2', 'q3']) await answerCurrent('Right', id, 'Next Question');
    await screen.findByText('Question 4 of 4');
    expect(headerBar().getAttribute('aria-valuenow')).toBe('100');
    expect(screen.queryByRole('button', { name: 'Next Question' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Finish' })).toBeTruthy();
  });

  test('keyboard focus follows the attempt: the new question after "Next Question", "Next Question" after "Check Answer", the result after "Finish"', async () => {
    const { store } = await courseWithQuestions(2);
    show(store);
    fireEvent.click(await screen.findByRole('radio', { name: 'Right for q1' }));
    const next = screen.getByRole('button', { name: 'Next Question' });
    next.focus();
    press('Next Question');
    // The pressed button turns disabled for the unanswered question: focus must not stay there.
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('group', { name: 'Question text q2' })));
    expect(document.activeElement?.getAttribute('tabindex')).toBe('-1');

    fireEvent.click(choice('Wrong for q2'));
    screen.getByRole('button', { name: 'Check Answer' }).focus();
    press('Check Answer');
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Finish' })));

    press('Finish');
    const heading = await screen.findByRole('heading', { name: 'Assessment Complete' });
    await waitFor(() => expect(document.activeElement).toBe(heading));
  });

  test('a single question reads "Finish" from the start, disabled until a choice is made', async () => {
    const { store } = await courseWithQuestions(1);
    show(store);
    await screen.findByRole('radio', { name: 'Wrong for q1' });
    const finish = screen.getByRole('button', { name: 'Finish' }) as HTMLButtonElement;
    expect(finish.disabled).toBe(true);
    fireEvent.click(choice('Wrong for q1'));
    expect(finish.disabled).toBe(false);
  });

  test('"Check Answer" shows only between a choice and its verdict; a new choice before checking replaces the old one', async () => {
    const { store } = await courseWithQuestions(2);
    show(store);
    await screen.findByRole('radio', { name: 'Wrong for q1' });
    expect(screen.queryByRole('button', { name: 'Check Answer' })).toBeNull();

    fireEvent.click(choice('Wrong for q1'));
    fireEvent.click(choice('Right for q1'));
    expect(choice('Right for q1').getAttribute('aria-checked')).toBe('true');
    expect(choice('Wrong for q1').getAttribute('aria-checked')).toBe('false');
    press('Check Answer');
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Check Answer' })).toBeNull());
    expect(choice('Right for q1').textContent).toContain('\u2713 Correct');
    // With the verdict shown the choice is settled.
    expect((choice('Wrong for q1') as HTMLButtonElement).disabled).toBe(true);

    press('Next Question');
    await screen.findByText('Question text q2');
    expect(screen.queryByRole('button', { name: 'Check Answer' })).toBeNull();
    expect(screen.getAllByRole('radio').map((button) => button.getAttribute('aria-checked'))).toEqual(['false', 'false']);
  });

  test('a wrong choice is marked alone: the right answer is not revealed', async () => {
    const { store } = await courseWithQuestions(1);
    show(store);
    fireEvent.click(await screen.findByRole('radio', { name: 'Wrong for q1' }));
    press('Check Answer');
    await waitFor(() => expect(choice('Wrong for q1').textContent).toContain('\u2717 Incorrect'));
    expect(choice('Wrong for q1').getAttribute('data-look')).toBe('incorrect');
    expect(choice('Right for q1').getAttribute('data-look')).toBe('plain');
    expect(choice('Right for q1').textContent).toBe('Right for q1');
  });

  test('coming back after finishing starts a new attempt at question 1 with no choices; each attempt is its own result', async () => {
    const { store } = await courseWithQuestions(2);
    const cache = new QueryCache(quietPage);
    const first = show(store, cache);
    await answerCurrent('Right', 'q1', 'Next Question');
    await answerCurrent('Right', 'q2', 'Finish');
    await screen.findByText('100%');
    first.unmount();

    show(store, cache);
    await screen.findByText('Question 1 of 2');
    await screen.findByRole('radio', { name: 'Wrong for q1' });
    expect(screen.getAllByRole('radio').every((button) => button.getAttribute('aria-checked') === 'false')).toBe(true);
    await answerCurrent('Wrong', 'q1', 'Next Question');
    await answerCurrent('Right', 'q2', 'Finish');
    await screen.findByText('50%');
    const results = await store.assessments.toArray();
    expect(results.map((result) => result.score)).toEqual([100, 50]);
    expect(new Set(results.map((result) => result.assessmentId)).size).toBe(2);
  });

  test('a failed store keeps the student on the last question, says so, with "Finish" usable; the next press stores one result', async () => {
    const { store } = await courseWithQuestions(1);
    const failOnce = vi.spyOn(store, 'transaction').mockRejectedValueOnce(new Error('storage is full'));
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    show(store);
    await answerCurrent('Right', 'q1', 'Finish');
    await waitFor(() => expect(failOnce).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(logged).toHaveBeenCalled());
    expect(screen.getByText('Question 1 of 1')).toBeTruthy();
    expect(screen.queryByText('Assessment Complete')).toBeNull();
    expect((screen.getByRole('button', { name: 'Finish' }) as HTMLButtonElement).disabled).toBe(false);
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Your result could not be saved on this computer. Press "Finish" to try again.'));
    expect(await store.assessments.toArray()).toEqual([]);

    press('Finish');
    await screen.findByText('Assessment Complete');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(await store.assessments.toArray()).toHaveLength(1);
    expect(await store.progress.toArray()).toHaveLength(1);
    logged.mockRestore();
  });

  test('questions come in ascending id whatever their lesson; the choices follow a changed list of questions', async () => {
    const { store } = freshStore();
    await store.questions.bulkPut([question('q2', 'c1', { lessonId: 'l9' }), question('q1', 'c1', { lessonId: null, assessmentId: 'final' }), question('x1', 'c2')]);
    await store.answers.bulkPut([answer('a1', 'q1', true), answer('a2', 'q2', true)]);
    const cache = new QueryCache(quietPage);
    const view = show(store, cache);
    await screen.findByText('Question text q1');
    expect(screen.getByText('Question 1 of 2')).toBeTruthy();
    await screen.findByRole('radio', { name: 'Answer a1' });
    view.unmount();

    // A refreshed download brings a question that sorts first; the cached list is stale only
    // in five minutes, so it is the new reading of the questions that must bring its choices.
    await store.questions.put(question('q0'));
    await store.answers.put({ ...answer('a0', 'q0', true), text: 'Choice of the new question' });
    await cache.refetch({ queryKey: ['questions', 'c1'], queryFn: () => store.questions.where('courseId').equals('c1').toArray() });
    show(store, cache);
    await screen.findByText('Question 1 of 3');
    expect(await screen.findByRole('radio', { name: 'Choice of the new question' })).toBeTruthy();
  });
});

describe('a course of many questions', () => {
  test('the first question shows before they are counted; the way on waits for the count, asked once', async () => {
    const { store } = await courseWithQuestions(101);
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const count = store.questions.countBetween.bind(store.questions);
    const counting = vi.spyOn(store.questions, 'countBetween').mockImplementation(async (...args) => {
      await held;
      return count(...args);
    });
    show(store);
    fireEvent.click(await screen.findByRole('radio', { name: 'Right for q1' }));
    expect(screen.getByText('Question 1').textContent).toBe('Question 1');
    expect(screen.getByRole('button', { name: 'Next Question' }).hasAttribute('disabled')).toBe(true);
    release();
    await screen.findByText('Question 1 of 101');
    await waitFor(() => expect(screen.getByRole('button', { name: 'Next Question' }).hasAttribute('disabled')).toBe(false));
    press('Next Question');
    await screen.findByText('Question 2 of 101');
    expect(counting).toHaveBeenCalledTimes(1);
  });

  test('a course of up to a hundred questions is counted with its first question, never on its own', async () => {
    const { store } = await courseWithQuestions(100);
    const counting = vi.spyOn(store.questions, 'countBetween');
    show(store);
    await screen.findByText('Question 1 of 100');
    expect(counting).not.toHaveBeenCalled();
  });
});
