import { describe, expect, it } from 'vitest';
import type * as Portal from '../../../portal/data/server/api-wire';
import { loadSecondDemoAccount } from '../demo-account';
import type * as Server from '../wire-types';
import { demo, useTestServer } from './fixture';

// The portal and the demo server declare the wire records separately (the portal keeps every
// member it is sent; the server declares what it sends). This file holds them together: the
// type checker refuses a drift, and the served sample data is checked against the members
// the portal relies on.

/** Declared member names, without the open index signature. */
type KnownKeys<T> = keyof { [K in keyof T as string extends K ? never : number extends K ? never : K]: T[K] };
type RequiredKeys<T> = { [K in KnownKeys<T>]-?: {} extends Pick<T, K> ? never : K }[KnownKeys<T>];

/**
 * Member names where what the server sends does not fit what the portal reads: a member the
 * portal declares that the server never sends, one the portal requires that the server may
 * leave out, or one whose server type the portal's type does not accept. Members only the
 * server sends (such as "updatedAt") are fine: the portal stores them unread.
 */
type Mismatches<S, P> =
  | Exclude<KnownKeys<P>, keyof S>
  | Exclude<RequiredKeys<P>, RequiredKeys<S>>
  | { [K in KnownKeys<P> & keyof S]-?: [Exclude<S[K], undefined>] extends [Exclude<P[K], undefined>] ? never : K }[KnownKeys<P> & keyof S];

/** Compiles only when T is never; the error names the offending members. */
type ExpectNone<T extends never> = T;

export type WireContract = [
  ExpectNone<Mismatches<Server.CourseItem, Portal.CourseItem>>,
  ExpectNone<Mismatches<Server.LessonItem, Portal.LessonItem>>,
  ExpectNone<Mismatches<Server.QuestionItem, Portal.QuestionItem>>,
  ExpectNone<Mismatches<Server.AnswerItem, Portal.AnswerItem>>,
  // The bundle's members are the records above; their names and optionality must agree.
  ExpectNone<Exclude<KnownKeys<Portal.CourseBundle>, KnownKeys<Server.CourseBundle>> | Exclude<RequiredKeys<Portal.CourseBundle>, RequiredKeys<Server.CourseBundle>>>,
  ExpectNone<Mismatches<Server.CourseBundle['lessons'][number], Portal.CourseBundle['lessons'][number]>>,
  ExpectNone<Mismatches<Server.CourseBundle['answers'][number], Portal.CourseBundle['answers'][number]>>,
];

// The check itself must be able to fail: each of these drifts is refused.
export type DriftsThatMustBeRefused = [
  // @ts-expect-error a member the portal reads that the server no longer sends
  ExpectNone<Mismatches<Omit<Server.CourseItem, 'title'>, Portal.CourseItem>>,
  // @ts-expect-error a member the portal requires that the server makes optional
  ExpectNone<Mismatches<Omit<Server.LessonItem, 'title'> & { title?: string }, Portal.LessonItem>>,
  // @ts-expect-error a member whose type changed on the server
  ExpectNone<Mismatches<Omit<Server.AnswerItem, 'isCorrect'> & { isCorrect: 'yes' | 'no' }, Portal.AnswerItem>>,
];

type JsonKind = 'string' | 'number' | 'boolean' | 'null' | 'array' | 'object';

/** A runtime description of a portal record; the compiler keeps its members and their optionality in step with the type. */
type Shape<T> = { [K in KnownKeys<T>]-?: { required: K extends RequiredKeys<T> ? true : false; kinds: readonly JsonKind[] } };

const courseShape: Shape<Portal.CourseItem> = {
  id: { required: true, kinds: ['string'] },
  title: { required: true, kinds: ['string'] },
  description: { required: false, kinds: ['string'] },
  grade: { required: false, kinds: ['string', 'number'] },
  subject: { required: false, kinds: ['string'] },
  thumbnailUrl: { required: false, kinds: ['string'] },
};
const lessonShape: Shape<Portal.LessonItem> = {
  id: { required: true, kinds: ['string'] },
  courseId: { required: true, kinds: ['string'] },
  order: { required: false, kinds: ['number'] },
  title: { required: true, kinds: ['string'] },
  content: { required: false, kinds: ['string'] },
  mediaUrls: { required: false, kinds: ['array'] },
};
const questionShape: Shape<Portal.QuestionItem> = {
  id: { required: true, kinds: ['string'] },
  courseId: { required: true, kinds: ['string'] },
  lessonId: { required: false, kinds: ['string', 'null'] },
  assessmentId: { required: false, kinds: ['string', 'null'] },
  text: { required: true, kinds: ['string'] },
  mediaUrl: { required: false, kinds: ['string'] },
};
const answerShape: Shape<Portal.AnswerItem> = {
  id: { required: true, kinds: ['string'] },
  questionId: { required: true, kinds: ['string'] },
  text: { required: true, kinds: ['string'] },
  isCorrect: { required: true, kinds: ['boolean'] },
};

function kindOf(value: unknown): JsonKind {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  return typeof value as JsonKind;
}

/** Every way `record` departs from `shape`, as readable lines. */
function departures(what: string, record: unknown, shape: Record<string, { required: boolean; kinds: readonly JsonKind[] }>): string[] {
  if (kindOf(record) !== 'object') return [`${what} is ${kindOf(record)}, not an object`];
  const found: string[] = [];
  for (const [member, { required, kinds }] of Object.entries(shape)) {
    const value = (record as Record<string, unknown>)[member];
    if (value === undefined) {
      if (required) found.push(`${what} lacks "${member}"`);
    } else if (!kinds.includes(kindOf(value))) {
      found.push(`${what}."${member}" is ${kindOf(value)}, not ${kinds.join(' or ')}`);
    }
  }
  return found;
}

describe('wire records as served', () => {
  const t = useTestServer();

  it('fit the members the portal reads, for every course of both demo students', async () => {
    const problems: string[] = [];
    let bundles = 0;
    for (const account of [demo, loadSecondDemoAccount()]) {
      const token = await t.client.signIn(account.email, account.password);
      const headers = { Authorization: `Bearer ${token}` };
      const list = JSON.parse((await t.client.request('GET', '/documents/api/courses', { headers })).text).data as unknown[];
      list.forEach((course, index) => problems.push(...departures(`list[${index}]`, course, courseShape)));
      for (const { id } of list as Array<{ id: string }>) {
        const bundle = JSON.parse((await t.client.request('GET', `/documents/api/courses/${id}?populate=deep`, { headers })).text).data;
        bundles++;
        problems.push(...departures(`course ${id}`, bundle.course, courseShape));
        for (const lesson of bundle.lessons) {
          problems.push(...departures(`lesson ${lesson.id}`, lesson, lessonShape));
          if (lesson.mediaUrls && !lesson.mediaUrls.every((url: unknown) => typeof url === 'string')) problems.push(`lesson ${lesson.id}.mediaUrls holds a non-text`);
        }
        for (const question of bundle.questions) problems.push(...departures(`question ${question.id}`, question, questionShape));
        for (const answer of bundle.answers) problems.push(...departures(`answer ${answer.id}`, answer, answerShape));
      }
    }
    expect(bundles).toBeGreaterThanOrEqual(5);
    expect(problems).toEqual([]);
  });

  it('the runtime check finds departures', () => {
    expect(departures('course', { id: 7, title: 'T', grade: true }, courseShape)).toEqual(['course."id" is number, not string', 'course."grade" is boolean, not string or number']);
    expect(departures('answer', { id: 'a', questionId: 'q', text: 'x' }, answerShape)).toEqual(['answer lacks "isCorrect"']);
    expect(departures('lesson', [], lessonShape)).toEqual(['lesson is array, not an object']);
  });
});
