import type { AnswerItem, CourseBundle, CourseItem, SampleCourse } from '../wire-types';
import { cells } from './cells';
import { fractions } from './fractions';
import { paragraphs } from './paragraphs';
import { riverCivilisations } from './river-civilisations';

export { accounts } from './accounts';
export { thumbnails } from './thumbnails';

export const sampleCourses: readonly SampleCourse[] = [fractions, cells, riverCivilisations, paragraphs];

/** The bundle of one sample course, with its thumbnail path made absolute for the given origin. */
export function bundleOf(sample: SampleCourse, origin: string): CourseBundle {
  const answers: AnswerItem[] = [];
  const questions = sample.questions.map(({ choices, ...question }) => {
    for (const choice of choices) answers.push({ id: choice.id, questionId: question.id, text: choice.text, isCorrect: choice.isCorrect === true });
    return question;
  });
  return { course: courseItemOf(sample, origin), lessons: sample.lessons, questions, answers };
}

// Cards show the cover image from its address unchanged, so it must be absolute.
export function courseItemOf(sample: SampleCourse, origin: string): CourseItem {
  const { thumbnailUrl, ...rest } = sample.course;
  return thumbnailUrl ? { ...rest, thumbnailUrl: origin + thumbnailUrl } : rest;
}
