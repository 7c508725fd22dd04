import type { AnswerItem, CourseBundle, CourseItem, SampleCourse } from '../wire-types';
import { cells } from './cells';
import { fractions } from './fractions';
import { lessonMedia, questionMedia, servedAddress } from './lesson-media';
import { paragraphs } from './paragraphs';
import { riverCivilisations } from './river-civilisations';
import { weather } from './weather';

export { accounts } from './accounts';
export { thumbnails } from './thumbnails';

/** A course with the media its lessons and questions name (lesson-media.ts). */
function withMedia(sample: SampleCourse): SampleCourse {
  return {
    ...sample,
    lessons: sample.lessons.map((lesson) => (lessonMedia[lesson.id] ? { ...lesson, mediaUrls: lessonMedia[lesson.id] } : lesson)),
    questions: sample.questions.map((question) => (questionMedia[question.id] ? { ...question, mediaUrl: questionMedia[question.id] } : question)),
  };
}

export const sampleCourses: readonly SampleCourse[] = [fractions, cells, riverCivilisations, paragraphs, weather].map(withMedia);

/** The bundle of one sample course, with its thumbnail and absolute media addresses built on the given origin. */
export function bundleOf(sample: SampleCourse, origin: string): CourseBundle {
  const answers: AnswerItem[] = [];
  const questions = sample.questions.map(({ choices, ...question }) => {
    for (const choice of choices) answers.push({ id: choice.id, questionId: question.id, text: choice.text, isCorrect: choice.isCorrect === true });
    return question.mediaUrl === undefined ? question : { ...question, mediaUrl: servedAddress(question.mediaUrl, origin) };
  });
  const lessons = sample.lessons.map((lesson) =>
    lesson.mediaUrls === undefined ? lesson : { ...lesson, mediaUrls: lesson.mediaUrls.map((address) => servedAddress(address, origin)) },
  );
  return { course: courseItemOf(sample, origin), lessons, questions, answers };
}

// Cards show the cover image from its address unchanged, so it must be absolute.
export function courseItemOf(sample: SampleCourse, origin: string): CourseItem {
  const { thumbnailUrl, ...rest } = sample.course;
  return thumbnailUrl ? { ...rest, thumbnailUrl: origin + thumbnailUrl } : rest;
}
