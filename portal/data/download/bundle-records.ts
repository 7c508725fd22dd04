// How a course bundle from the server becomes the records stored for a download, and the
// list of its media files. Pure: the caller gives the time and the URL resolution.
import { isRecord } from '../server/api-payload';
import type { AnswerItem, CourseItem, LessonItem, QuestionItem } from '../server/api-wire';
import type { Answer, Course, Lesson, Question } from '../store/schema';
import { courseRowFromServer } from '../courses/course-list-rows';

export interface CheckedBundle {
  course: CourseItem;
  lessons: LessonItem[];
  questions: QuestionItem[];
  answers: AnswerItem[];
}

// The four members a download needs. Their records are not checked here: a record the
// store cannot take fails the storing transaction, which then keeps nothing.
export function checkBundle(payload: unknown): CheckedBundle {
  if (!isRecord(payload)) throw new Error('The course bundle is not an object');
  if (!isRecord(payload.course)) throw new Error('The course bundle has no "course"');
  for (const list of ['lessons', 'questions', 'answers'] as const) {
    if (!Array.isArray(payload[list])) throw new Error(`The course bundle has no "${list}" list`);
  }
  return payload as unknown as CheckedBundle;
}

// The course as sent, by the same rule as the course list's: which account downloaded it is
// kept apart (in the downloads table), so the row only keeps a download time it had before.
export function courseRecord(course: CourseItem, stored: Course | undefined): Course {
  return courseRowFromServer(course, stored);
}

// The lesson as sent, with its media list resolved entry by entry (empty entries stay as
// they are) and the time of this download.
export function lessonRecord(lesson: LessonItem, resolve: (u: string) => string, now: number): Lesson {
  const mediaUrls = Array.isArray(lesson.mediaUrls) ? lesson.mediaUrls.map((entry) => (typeof entry === 'string' ? resolve(entry) : entry)) : [];
  return { ...lesson, mediaUrls, downloadedAt: now } as Lesson;
}

// The question as sent, with mediaUrl resolved when it is a non-empty text and absent otherwise.
export function questionRecord(question: QuestionItem, resolve: (u: string) => string): Question {
  const { mediaUrl, ...rest } = question;
  const record = rest as unknown as Question;
  if (typeof mediaUrl === 'string' && mediaUrl !== '') record.mediaUrl = resolve(mediaUrl);
  return record;
}

export function answerRecord(answer: AnswerItem): Answer {
  return answer as unknown as Answer;
}

// The media files of the bundle with the server's own, unresolved values: the lessons'
// lists in bundle order, then the questions' non-empty mediaUrl; the same text twice
// stands once, where it came first. A file named once relatively and once absolutely
// stands twice; the media cache finds it held the second time.
export function bundleMediaList(bundle: Pick<CheckedBundle, 'lessons' | 'questions'>): string[] {
  const list = new Set<string>();
  for (const lesson of bundle.lessons) {
    if (!isRecord(lesson) || !Array.isArray(lesson.mediaUrls)) continue;
    for (const entry of lesson.mediaUrls) list.add(entry);
  }
  for (const question of bundle.questions) {
    if (!isRecord(question)) continue;
    const { mediaUrl } = question;
    if (typeof mediaUrl === 'string' && mediaUrl !== '') list.add(mediaUrl);
  }
  return [...list];
}
