// The shapes of what travels to and from the content server. Every member the server
// sends is kept, also members the client never reads, hence the open index signatures.

import type { AssessmentResult, ProgressRecord } from '../store/schema';

export interface CourseItem {
  id: string;
  title: string;
  description?: string;
  grade?: string | number;
  subject?: string;
  thumbnailUrl?: string;
  [member: string]: unknown;
}

export interface LessonItem {
  id: string;
  courseId: string;
  // The portal keeps a lesson that comes without it.
  order?: number;
  title: string;
  content?: string;
  mediaUrls?: string[];
  [member: string]: unknown;
}

export interface QuestionItem {
  id: string;
  courseId: string;
  lessonId?: unknown;
  assessmentId?: unknown;
  text: string;
  mediaUrl?: string;
  [member: string]: unknown;
}

export interface AnswerItem {
  id: string;
  questionId: string;
  text: string;
  isCorrect: boolean;
  [member: string]: unknown;
}

export interface CourseBundle {
  course: CourseItem;
  lessons: LessonItem[];
  questions: QuestionItem[];
  answers: AnswerItem[];
}

export interface SignInRequest {
  identifier: string;
  password: string;
}

// Progress records and assessment results go up as they are stored locally, without their
// owner: the token already names the account.
export type ProgressUploadRecord = Omit<ProgressRecord, 'owner'>;
export type AssessmentUploadRecord = Omit<AssessmentResult, 'owner'>;

export interface ProgressUploadBody {
  progress: ProgressUploadRecord[];
}

export interface AssessmentUploadBody {
  results: AssessmentUploadRecord[];
}
