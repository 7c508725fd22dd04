import { describe, expect, it } from 'vitest';
import { checkBundle, checkCourseList, serverId, skippedRecordLine, type CheckedBundle, type SkippedRecord } from './server-records';

describe('serverId', () => {
  it.each([
    ['a text', 'c7', 'c7'],
    ['a text of digits', '7', '7'],
    ['a whole number', 7, '7'],
    ['zero', 0, '0'],
    ['a negative number', -3, '-3'],
    ['a text with spaces, as sent', ' 7 ', ' 7 '],
    ['the empty text', '', null],
    ['null', null, null],
    ['absent', undefined, null],
    ['NaN', Number.NaN, null],
    ['infinity', Number.POSITIVE_INFINITY, null],
    ['a boolean', true, null],
    ['an object', { id: 7 }, null],
    ['a list', ['7'], null],
  ])('%s', (_case, value, expected) => {
    expect(serverId(value)).toBe(expected);
  });
});

// Items as a content management system sends them: null for every empty field, numbers
// for ids, and now and then an item an editor left half done.
describe('checkCourseList', () => {
  const cells = { id: '7', title: 'Cells' };
  it.each<[string, unknown, object[] | null, string[]]>([
    ['a list of courses', [cells, { id: '12', title: 'Fractions', extra: { x: 1 } }], [cells, { id: '12', title: 'Fractions', extra: { x: 1 } }], []],
    [
      'every described member with its type, and members nobody reads (null ones too)',
      [{ id: '7', title: 'Cells', description: '', grade: 7, subject: 'Biology', thumbnailUrl: 'https://x/c.png', anything: null }],
      [{ id: '7', title: 'Cells', description: '', grade: 7, subject: 'Biology', thumbnailUrl: 'https://x/c.png', anything: null }],
      [],
    ],
    ['a grade given as a text', [{ ...cells, grade: 'Year 7' }], [{ ...cells, grade: 'Year 7' }], []],
    ['an empty list', [], [], []],
    [
      'null optional members: absent',
      [{ id: '7', title: 'Cells', description: null, thumbnailUrl: null, subject: null, grade: null }],
      [cells],
      [],
    ],
    ['a number id: its text', [{ id: 7, title: 'Cells' }], [cells], []],
    ['a number title: its text', [{ id: '7', title: 1984 }], [{ id: '7', title: '1984' }], []],
    [
      'optional members of the wrong kind: absent',
      [{ ...cells, description: 3, thumbnailUrl: ['a'], subject: { en: 'x' }, grade: true }],
      [cells],
      [],
    ],
    [
      'unusable items among usable ones: skipped, each said once, the rest shown',
      [cells, { title: 'no id' }, { id: '8' }, { id: '9', title: '  ' }, { id: null, title: 'x' }, { id: '', title: 'x' }, 'x', ['7'], { id: '10', title: { en: 'x' } }, { id: 12, title: 'Fractions' }],
      [cells, { id: '12', title: 'Fractions' }],
      [
        'Skipped a course from the server: it has no usable id',
        'Skipped course "8" from the server: it has no title',
        'Skipped course "9" from the server: it has no title',
        'Skipped a course from the server: it has no usable id',
        'Skipped a course from the server: it has no usable id',
        'Skipped a course from the server: it is not an object',
        'Skipped a course from the server: it is not an object',
        'Skipped course "10" from the server: it has no title',
      ],
    ],
    ['one id twice: the first stands', [cells, { id: 7, title: 'Again' }], [cells], ['Skipped course "7" from the server: its id came before in the list']],
    // The answer as a whole is unusable: the stored courses are shown instead.
    ['an HTML page', '<!doctype html>', null, []],
    ['an object', { data: null }, null, []],
    ['null', null, null, []],
    ['a list none of whose items is usable', [{ title: 'no id' }, { id: '8' }], null, []],
  ])('%s', (_case, payload, courses, lines) => {
    const checked = checkCourseList(payload);
    if (courses === null) {
      expect(checked).toBeNull();
      return;
    }
    expect(checked?.courses).toEqual(courses);
    expect(checked?.skipped.map(skippedRecordLine)).toEqual(lines);
  });

  it('says nothing of a skipped item but its id and the reason', () => {
    const checked = checkCourseList([cells, { id: 'c9', secret: 'hunter2', description: 'private notes' }]);
    expect(JSON.stringify(checked?.skipped)).not.toMatch(/hunter2|private notes/);
  });

  it('does not change the items it was given', () => {
    const sent = [{ id: 7, title: 'Cells', description: null }];
    checkCourseList(sent);
    expect(sent).toEqual([{ id: 7, title: 'Cells', description: null }]);
  });
});

describe('checkBundle', () => {
  const course = { id: 'c1', title: 'Cells' };
  const lesson = { id: 'l1', courseId: 'c1', order: 1, title: 'One', content: 'Text', mediaUrls: ['/uploads/a.png'] };
  const question = { id: 'q1', courseId: 'c1', lessonId: 'l1', assessmentId: 'c1', text: 'Why?' };
  const answer = { id: 'a1', questionId: 'q1', text: 'Because', isCorrect: true };
  const bundle = (fields: object = {}) => ({ course, lessons: [lesson], questions: [question], answers: [answer], ...fields });

  type Kept = Partial<Pick<CheckedBundle, 'course' | 'lessons' | 'questions' | 'answers'>>;
  it.each<[string, object, Kept, Partial<SkippedRecord>[]]>([
    ['an ordinary bundle', bundle(), { course, lessons: [lesson], questions: [question], answers: [answer] }, []],
    [
      'number ids and references: their texts, for every record',
      bundle({
        course: { id: 1, title: 'Cells' },
        lessons: [{ ...lesson, id: 10, courseId: 1 }],
        questions: [{ ...question, id: 20, courseId: 1, lessonId: 10, assessmentId: 1 }],
        answers: [{ ...answer, id: 30, questionId: 20 }],
      }),
      {
        course: { id: '1', title: 'Cells' },
        lessons: [{ ...lesson, id: '10', courseId: '1' }],
        questions: [{ ...question, id: '20', courseId: '1', lessonId: '10', assessmentId: '1' }],
        answers: [{ ...answer, id: '30', questionId: '20' }],
      },
      [],
    ],
    [
      'a lesson whose text is a number or an object: kept without it',
      bundle({ lessons: [{ ...lesson, content: 5 }, { ...lesson, id: 'l2', content: { html: '<p>x</p>' } }] }),
      { lessons: [{ id: 'l1', courseId: 'c1', order: 1, title: 'One', mediaUrls: ['/uploads/a.png'] }, { id: 'l2', courseId: 'c1', order: 1, title: 'One', mediaUrls: ['/uploads/a.png'] }] },
      [],
    ],
    [
      'media lists holding null, numbers and records: only their texts (the empty one too)',
      bundle({ lessons: [{ ...lesson, mediaUrls: [null, '/uploads/a.png', 5, '', { url: 'x' }] }, { ...lesson, id: 'l2', mediaUrls: 'a.png' }, { ...lesson, id: 'l3', mediaUrls: null }] }),
      { lessons: [{ ...lesson, mediaUrls: ['/uploads/a.png', ''] }, { ...lesson, id: 'l2', mediaUrls: undefined }, { ...lesson, id: 'l3', mediaUrls: undefined }] },
      [],
    ],
    [
      'null members of lessons and questions: absent; a lesson and a question naming no course belong to the bundle\'s',
      bundle({ lessons: [{ ...lesson, courseId: null, order: null, content: null }], questions: [{ ...question, courseId: undefined, lessonId: null, assessmentId: null, mediaUrl: null }] }),
      { lessons: [{ id: 'l1', courseId: 'c1', title: 'One', mediaUrls: ['/uploads/a.png'] }], questions: [{ id: 'q1', courseId: 'c1', text: 'Why?' }] },
      [],
    ],
    [
      'a question without answers: skipped, so the assessment can be finished',
      bundle({ questions: [question, { ...question, id: 'q2' }] }),
      { questions: [question], answers: [answer] },
      [{ kind: 'question', id: 'q2', reason: 'it has no answer choices' }],
    ],
    [
      'a question whose only answers are unusable: skipped with them',
      bundle({ questions: [question, { ...question, id: 'q2' }], answers: [answer, { id: 'a2', questionId: 'q2', text: null, isCorrect: true }] }),
      { questions: [question], answers: [answer] },
      [
        { kind: 'answer', id: 'a2', reason: 'it has no text' },
        { kind: 'question', id: 'q2', reason: 'it has no answer choices' },
      ],
    ],
    [
      'records without an id, title or text: skipped, the rest kept',
      bundle({
        lessons: [{ ...lesson, id: null }, lesson, { ...lesson, id: 'l2', title: null }],
        questions: [question, { ...question, id: undefined }, { ...question, id: 'q3', text: '' }],
        answers: [answer, { ...answer, id: {} }, { ...answer, id: 'a3', questionId: null }, 7],
      }),
      { lessons: [lesson], questions: [question], answers: [answer] },
      [
        { kind: 'lesson', id: null, reason: 'it has no usable id' },
        { kind: 'lesson', id: 'l2', reason: 'it has no title' },
        { kind: 'question', id: null, reason: 'it has no usable id' },
        { kind: 'question', id: 'q3', reason: 'it has no text' },
        { kind: 'answer', id: null, reason: 'it has no usable id' },
        { kind: 'answer', id: 'a3', reason: 'it names no question' },
        { kind: 'answer', id: null, reason: 'it is not an object' },
      ],
    ],
    [
      'an answer of a question the bundle does not hold: skipped',
      bundle({ answers: [answer, { ...answer, id: 'a9', questionId: 'q9' }] }),
      { answers: [answer] },
      [{ kind: 'answer', id: 'a9', reason: 'its question is not in the bundle' }],
    ],
    [
      'isCorrect other than true: a wrong choice',
      bundle({ answers: [answer, { ...answer, id: 'a2', isCorrect: 'true' }, { ...answer, id: 'a3', isCorrect: null }] }),
      { answers: [answer, { ...answer, id: 'a2', isCorrect: false }, { ...answer, id: 'a3', isCorrect: false }] },
      [],
    ],
    ['null lists: empty', bundle({ lessons: null, questions: null, answers: null }), { lessons: [], questions: [], answers: [] }, []],
  ])('%s', (_case, payload, kept, skipped) => {
    const checked = checkBundle(structuredClone(payload));
    const strip = (records: object[]) => records.map((record) => JSON.parse(JSON.stringify(record)) as object);
    if (kept.course) expect(checked.course).toEqual(kept.course);
    if (kept.lessons) expect(strip(checked.lessons)).toEqual(strip(kept.lessons));
    if (kept.questions) expect(checked.questions).toEqual(kept.questions);
    if (kept.answers) expect(checked.answers).toEqual(kept.answers);
    expect(checked.skipped).toEqual(skipped);
  });

  it.each([
    ['a text instead of an object', '<html>Sign in</html>', 'is not an object'],
    ['no course', { lessons: [], questions: [], answers: [] }, 'has no "course"'],
    ['a course without id', bundle({ course: { title: 'Cells' } }), 'it has no usable id'],
    ['a course without title', bundle({ course: { id: 'c1', title: null } }), 'it has no title'],
    ['no answers list', { course, lessons: [], questions: [] }, 'has no "answers" list'],
    ['a lessons member that is no list', bundle({ lessons: { data: [] } }), 'has no "lessons" list'],
  ])('a bundle with %s cannot be stored', (_case, payload, message) => {
    expect(() => checkBundle(payload)).toThrow(message);
  });
});
