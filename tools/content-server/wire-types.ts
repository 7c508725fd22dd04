// The records the server hands out, as they travel in JSON. Identifiers are texts.

export interface CourseItem {
  id: string;
  title: string;
  description?: string;
  grade: string | number;
  subject: string;
  /** A path on this server ("/uploads/…"); made absolute when the course is served. */
  thumbnailUrl?: string;
  updatedAt: string;
}

export interface LessonItem {
  id: string;
  courseId: string;
  order: number;
  title: string;
  /** Markup when it starts with "<" (after white space), plain paragraphs otherwise. */
  content?: string;
  mediaUrls?: string[];
}

export interface QuestionItem {
  id: string;
  courseId: string;
  lessonId: string | null;
  assessmentId: string | null;
  text: string;
  mediaUrl?: string;
}

export interface AnswerItem {
  id: string;
  questionId: string;
  text: string;
  isCorrect: boolean;
}

export interface CourseBundle {
  course: CourseItem;
  lessons: LessonItem[];
  questions: QuestionItem[];
  answers: AnswerItem[];
}

/** A whole course as the sample data declares it: the bundle, plus its questions' choices inline. */
export interface SampleCourse {
  course: CourseItem;
  lessons: LessonItem[];
  questions: Array<QuestionItem & { choices: Array<{ id: string; text: string; isCorrect?: true }> }>;
}

export interface Account {
  id: number;
  username: string;
  email: string;
  /** Salted scrypt hash, never the password itself. */
  passwordHash: string;
  /** Course ids assigned to this student, in the order the course list shows them. */
  courseIds: string[];
}

export interface PublicUser {
  id: number;
  username: string;
  email: string;
  provider: 'local';
  confirmed: true;
  blocked: false;
}
