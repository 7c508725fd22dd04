// Where the content server's records enter the data layer, and the one place their ids
// become text. A content management system sends numbers for ids, null for empty fields and
// whatever its editors typed elsewhere: each record is checked once here, keeps what the
// portal can use, and is skipped (with the reason) when it has nothing usable to stand on.
// Members the portal never reads are kept as sent. Pure: no fetch, no storage.
import type { AnswerItem, CourseItem, LessonItem, QuestionItem } from './api-wire';
import { isRecord } from './api-payload';

export type RecordKind = 'course' | 'lesson' | 'question' | 'answer';

// A record left out, said without its contents: only its kind, its id when it has one and why.
export interface SkippedRecord {
  kind: RecordKind;
  id: string | null;
  reason: string;
}

// A question with its references to a lesson and an assessment as text, when it has them.
export interface CheckedQuestion extends QuestionItem {
  lessonId?: string;
  assessmentId?: string;
}

export type Checked<T> = { record: T; skipped?: undefined } | { record?: undefined; skipped: SkippedRecord };

// An id as the portal keys it: a non-empty text as sent, a finite number as its decimal text
// (7 and "7" are one course). Anything else is no id.
export function serverId(value: unknown): string | null {
  if (typeof value === 'string') return value === '' ? null : value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return null;
}

// A name or a question as shown: text that is not blank, or a number written out.
function shownText(value: unknown): string | null {
  if (typeof value === 'string') return value.trim() === '' ? null : value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return null;
}

type Fields = Record<string, unknown>;

// The record with `member` set to `value`, or without it when the value is undefined.
function setOrDrop(fields: Fields, member: string, value: unknown): void {
  if (value === undefined) delete fields[member];
  else fields[member] = value;
}

const textOrAbsent = (value: unknown) => (typeof value === 'string' ? value : undefined);

function skip(kind: RecordKind, id: string | null, reason: string): { skipped: SkippedRecord } {
  return { skipped: { kind, id, reason } };
}

// What every record needs: to be an object with a usable id, then each listed member in
// turn, read as the portal keeps it (the first one missing is the reason given). Yields the
// record as sent with its id and those members replaced.
function withRequired(kind: RecordKind, value: unknown, members: readonly (readonly [member: string, read: (value: unknown) => string | null, reason: string])[]): Checked<Fields> {
  if (!isRecord(value)) return skip(kind, null, 'it is not an object');
  const id = serverId(value.id);
  if (id === null) return skip(kind, null, 'it has no usable id');
  const record: Fields = { ...value, id };
  for (const [member, read, reason] of members) {
    const kept = read(value[member]);
    if (kept === null) return skip(kind, id, reason);
    record[member] = kept;
  }
  return { record };
}

const TITLE = ['title', shownText, 'it has no title'] as const;
const TEXT = ['text', shownText, 'it has no text'] as const;

// A course of the list, or the course of a bundle. It needs an id and a name: the name is
// the card's heading and its link's text, and a made-up one would be shown as the school's.
export function checkCourse(value: unknown): Checked<CourseItem> {
  const checked = withRequired('course', value, [TITLE]);
  if (checked.skipped) return checked;
  const course = checked.record;
  setOrDrop(course, 'description', textOrAbsent(course.description));
  setOrDrop(course, 'subject', textOrAbsent(course.subject));
  setOrDrop(course, 'thumbnailUrl', textOrAbsent(course.thumbnailUrl));
  const { grade } = course;
  setOrDrop(course, 'grade', typeof grade === 'string' || (typeof grade === 'number' && Number.isFinite(grade)) ? grade : undefined);
  return { record: course as CourseItem };
}

// The course a lesson or question names, or the bundle's course when it names none (a
// nested record often carries no link back to its parent).
function parentCourse(value: unknown, bundleCourseId: string): string {
  return serverId(value) ?? bundleCourseId;
}

// A lesson needs an id and a title (the title is also the topic of the completion record
// sent to the server). Its text is kept only when it is text, its media only as text entries.
export function checkLesson(value: unknown, bundleCourseId: string): Checked<LessonItem> {
  const checked = withRequired('lesson', value, [TITLE]);
  if (checked.skipped) return checked;
  const lesson = checked.record;
  const { order, mediaUrls } = lesson;
  lesson.courseId = parentCourse(lesson.courseId, bundleCourseId);
  setOrDrop(lesson, 'order', typeof order === 'number' && Number.isFinite(order) ? order : undefined);
  setOrDrop(lesson, 'content', textOrAbsent(lesson.content));
  setOrDrop(lesson, 'mediaUrls', Array.isArray(mediaUrls) ? mediaUrls.filter((entry): entry is string => typeof entry === 'string') : undefined);
  return { record: lesson as LessonItem };
}

// A question needs an id and its text; whether it has answer choices is decided with the
// whole bundle (checkBundle).
export function checkQuestion(value: unknown, bundleCourseId: string): Checked<CheckedQuestion> {
  const checked = withRequired('question', value, [TEXT]);
  if (checked.skipped) return checked;
  const question = checked.record;
  question.courseId = parentCourse(question.courseId, bundleCourseId);
  setOrDrop(question, 'lessonId', serverId(question.lessonId) ?? undefined);
  setOrDrop(question, 'assessmentId', serverId(question.assessmentId) ?? undefined);
  setOrDrop(question, 'mediaUrl', textOrAbsent(question.mediaUrl));
  return { record: question as CheckedQuestion };
}

// An answer choice needs an id, the question it belongs to and its text. It is right only
// when the server says true; anything else is a wrong choice.
export function checkAnswer(value: unknown): Checked<AnswerItem> {
  const checked = withRequired('answer', value, [['questionId', serverId, 'it names no question'], TEXT]);
  if (checked.skipped) return checked;
  const answer = checked.record;
  answer.isCorrect = answer.isCorrect === true;
  return { record: answer as AnswerItem };
}

export interface CheckedCourseList {
  courses: CourseItem[];
  skipped: SkippedRecord[];
}

// The server's course list, item by item; the first of two items with one id is kept. null
// when the answer as a whole cannot be the list: not a list, or a list none of whose items
// is usable (a format the portal does not read, not an account without courses).
export function checkCourseList(payload: unknown): CheckedCourseList | null {
  if (!Array.isArray(payload)) return null;
  const courses: CourseItem[] = [];
  const skipped: SkippedRecord[] = [];
  const seen = new Set<string>();
  for (const item of payload) {
    const checked = checkCourse(item);
    if (checked.skipped) skipped.push(checked.skipped);
    else if (seen.has(checked.record.id)) skipped.push({ kind: 'course', id: checked.record.id, reason: 'its id came before in the list' });
    else {
      seen.add(checked.record.id);
      courses.push(checked.record);
    }
  }
  if (payload.length > 0 && courses.length === 0) return null;
  return { courses, skipped };
}

export interface CheckedBundle {
  course: CourseItem;
  lessons: LessonItem[];
  questions: CheckedQuestion[];
  answers: AnswerItem[];
  skipped: SkippedRecord[];
}

// A list of the bundle: missing is a broken bundle, null an empty list.
function bundleList(payload: Fields, member: 'lessons' | 'questions' | 'answers'): unknown[] {
  const list = payload[member];
  if (list === null) return [];
  if (!Array.isArray(list)) throw new Error(`The course bundle has no "${member}" list`);
  return list;
}

// The course bundle with every record checked. A bundle without its course or one of its
// lists cannot be stored at all and fails; single records are skipped. A question is kept
// only with at least one answer choice (an assessment could never be finished with it) and
// an answer only with its question, so what is stored can always be shown and scored.
export function checkBundle(payload: unknown): CheckedBundle {
  const steps = checkingBundle(payload);
  for (let step = steps.next(); ; step = steps.next()) if (step.done) return step.value;
}

// checkBundle in steps: it stops after every BUNDLE_CHECK_STEP records, so that a caller can
// let the page have a turn between them (a course of 100,000 records takes most of a second).
export const BUNDLE_CHECK_STEP = 2_000;

export function* checkingBundle(payload: unknown): Generator<void, CheckedBundle> {
  if (!isRecord(payload)) throw new Error('The course bundle is not an object');
  if (!isRecord(payload.course)) throw new Error('The course bundle has no "course"');
  const course = checkCourse(payload.course);
  if (course.skipped) throw new Error(`The course bundle's course cannot be used: ${course.skipped.reason}`);
  const courseId = course.record.id;
  const lists = { lessons: bundleList(payload, 'lessons'), questions: bundleList(payload, 'questions'), answers: bundleList(payload, 'answers') };

  const skipped: SkippedRecord[] = [];
  function* usable<T>(items: unknown[], check: (item: unknown) => Checked<T>): Generator<void, T[]> {
    const kept: T[] = [];
    for (let index = 0; index < items.length; index++) {
      const checked = check(items[index]);
      if (checked.skipped) skipped.push(checked.skipped);
      else kept.push(checked.record);
      if (index % BUNDLE_CHECK_STEP === BUNDLE_CHECK_STEP - 1) yield;
    }
    return kept;
  }
  const lessons = yield* usable(lists.lessons, (item) => checkLesson(item, courseId));
  const questionsSent = yield* usable(lists.questions, (item) => checkQuestion(item, courseId));
  const answersSent = yield* usable(lists.answers, checkAnswer);

  const questionIds = new Set(questionsSent.map((question) => question.id));
  const answers = answersSent.filter((answer) => {
    if (questionIds.has(answer.questionId)) return true;
    skipped.push({ kind: 'answer', id: answer.id, reason: 'its question is not in the bundle' });
    return false;
  });
  yield;
  const answered = new Set(answers.map((answer) => answer.questionId));
  const questions = questionsSent.filter((question) => {
    if (answered.has(question.id)) return true;
    skipped.push({ kind: 'question', id: question.id, reason: 'it has no answer choices' });
    return false;
  });
  return { course: course.record, lessons, questions, answers, skipped };
}

// One diagnostic line per skipped record.
export function skippedRecordLine(skipped: SkippedRecord): string {
  const named = skipped.id === null ? `a ${skipped.kind}` : `${skipped.kind} ${JSON.stringify(skipped.id)}`;
  return `Skipped ${named} from the server: ${skipped.reason}`;
}
