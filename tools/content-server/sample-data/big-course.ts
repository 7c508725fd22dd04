import type { SampleCourse } from '../wire-types';

// A course the size of a whole year's question bank, made when the server starts (never
// stored in the repository): with the default 5,000 lessons it has 20,000 questions and
// 80,000 answer choices, about 14.6 MB as a bundle. It shows how the portal copes with a
// course far larger than the others; tests and benchmarks make it smaller.
export const BIG_COURSE_ID = '90';
export const BIG_COURSE_LESSONS = 5_000;
export const QUESTIONS_PER_LESSON = 4;
export const CHOICES_PER_QUESTION = 4;

const TOPICS = ['Number', 'Algebra', 'Geometry', 'Measures', 'Statistics', 'Probability', 'Ratio', 'Graphs'];

// Deterministic filler text of about `length` characters, so the bundle's size does not vary.
function sentence(seed: number, length: number): string {
  const words = ['the', 'value', 'of', 'each', 'part', 'shows', 'how', 'a', 'rule', 'works', 'when', 'we', 'check', 'it', 'again', 'with', 'another', 'example'];
  let text = '';
  for (let index = seed; text.length < length; index += 7) text += `${text ? ' ' : ''}${words[index % words.length]}`;
  return `${text[0]!.toUpperCase()}${text.slice(1)}.`;
}

export function bigCourse(lessonCount: number = BIG_COURSE_LESSONS): SampleCourse {
  if (!Number.isInteger(lessonCount) || lessonCount < 1) throw new Error(`the big course needs a whole number of lessons from 1, got ${lessonCount}`);
  const lessons: SampleCourse['lessons'] = [];
  const questions: SampleCourse['questions'] = [];
  for (let number = 1; number <= lessonCount; number++) {
    const lessonId = `${BIG_COURSE_ID}-${number}`;
    const topic = TOPICS[number % TOPICS.length]!;
    lessons.push({
      id: lessonId,
      courseId: BIG_COURSE_ID,
      order: number,
      title: `${topic} practice ${number}`,
      content: [sentence(number, 92), sentence(number + 3, 92)].join('\n\n'),
    });
    for (let q = 1; q <= QUESTIONS_PER_LESSON; q++) {
      const questionId = `${lessonId}-q${q}`;
      const right = (number + q) % CHOICES_PER_QUESTION;
      questions.push({
        id: questionId,
        courseId: BIG_COURSE_ID,
        lessonId,
        assessmentId: `assessment-${BIG_COURSE_ID}`,
        text: `${topic} ${number}.${q}: ${sentence(number * 4 + q, 40)}`,
        choices: Array.from({ length: CHOICES_PER_QUESTION }, (_, c) => ({
          id: `${questionId}-${String.fromCharCode(97 + c)}`,
          text: `Choice ${c + 1}: ${sentence(number + q + c, 36)}`,
          ...(c === right ? { isCorrect: true as const } : {}),
        })),
      });
    }
  }
  return {
    course: {
      id: BIG_COURSE_ID,
      title: `Year Question Bank (${lessonCount.toLocaleString('en')} lessons)`,
      description: 'Every practice lesson and question of the school year in one course.',
      grade: 8,
      subject: 'Mathematics',
      updatedAt: '2025-09-01T08:00:00.000Z',
    },
    lessons,
    questions,
  };
}
