// How a checked course bundle becomes the records stored for a download, which stored
// records it replaces, and the list of its media files. Pure: the caller gives the time and
// the URL resolution.
import type { AnswerItem, CourseItem, LessonItem } from '../server/api-wire';
import type { CheckedBundle, CheckedQuestion } from '../server/server-records';
import type { Answer, Course, Lesson, Question } from '../store/schema';
import { courseRowFromServer } from '../courses/course-list-rows';

// The course as sent, by the same rule as the course list's: which account downloaded it is
// kept apart (in the downloads table), so the row only keeps a download time it had before.
export function courseRecord(course: CourseItem, stored: Course | undefined): Course {
  return courseRowFromServer(course, stored);
}

// The lesson as checked, with its media list resolved entry by entry (empty entries stay as
// they are; a lesson without the list gets an empty one) and the time of this download.
export function lessonRecord(lesson: LessonItem, resolve: (u: string) => string, now: number): Lesson {
  return { ...lesson, mediaUrls: (lesson.mediaUrls ?? []).map(resolve), downloadedAt: now };
}

// The question as checked, with mediaUrl resolved when it is a non-empty text and absent otherwise.
export function questionRecord(question: CheckedQuestion, resolve: (u: string) => string): Question {
  const { mediaUrl, ...rest } = question;
  const record: Question = { ...rest };
  if (typeof mediaUrl === 'string' && mediaUrl !== '') record.mediaUrl = resolve(mediaUrl);
  return record;
}

export function answerRecord(answer: AnswerItem): Answer {
  return { ...answer };
}

// What the course holds in the store before a download replaces it.
export interface StoredCourseContent {
  lessonIds: readonly string[];
  questionIds: readonly string[];
  // The choices of the stored questions and of the bundle's questions.
  answerIds: readonly string[];
}

export interface StaleRecords {
  lessons: string[];
  questions: string[];
  answers: string[];
}

// The ids the bundle carries, gathered before the storing transaction opens (a big course has
// tens of thousands), in steps that leave the page its turns.
export interface BundleIds {
  lessons: ReadonlySet<string>;
  questions: ReadonlySet<string>;
  answers: ReadonlySet<string>;
}

export function* gatheringBundleIds(bundle: Pick<CheckedBundle, 'lessons' | 'questions' | 'answers'>, step = 5_000): Generator<void, BundleIds> {
  const ids: BundleIds = { lessons: new Set(), questions: new Set(), answers: new Set() };
  for (const kind of ['lessons', 'questions', 'answers'] as const) {
    const set = ids[kind] as Set<string>;
    for (const [index, record] of bundle[kind].entries()) {
      set.add(record.id);
      if (index % step === step - 1) yield;
    }
  }
  return ids;
}

// The stored records of the course that the bundle no longer has. A re-download makes the
// course exactly what the server sends: a lesson removed there leaves the course page, and
// its questions and their choices leave the assessment.
export function staleRecords(stored: StoredCourseContent, bundle: BundleIds): StaleRecords {
  const notIn = (ids: readonly string[], kept: ReadonlySet<string>) => [...new Set(ids)].filter((id) => !kept.has(id));
  return {
    lessons: notIn(stored.lessonIds, bundle.lessons),
    questions: notIn(stored.questionIds, bundle.questions),
    answers: notIn(stored.answerIds, bundle.answers),
  };
}

// The media files of the bundle with the server's own, unresolved values: the lessons'
// lists in bundle order, then the questions' non-empty mediaUrl; the same text twice
// stands once, where it came first. A file named once relatively and once absolutely
// stands twice; the media cache finds it held the second time.
export function bundleMediaList(bundle: Pick<CheckedBundle, 'lessons' | 'questions'>): string[] {
  const list = new Set<string>();
  for (const lesson of bundle.lessons) {
    for (const entry of lesson.mediaUrls ?? []) list.add(entry);
  }
  for (const question of bundle.questions) {
    if (typeof question.mediaUrl === 'string' && question.mediaUrl !== '') list.add(question.mediaUrl);
  }
  return [...list];
}
