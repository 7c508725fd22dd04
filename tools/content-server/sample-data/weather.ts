import type { SampleCourse } from '../wire-types';

// Assigned only to the second demo account, so its course list differs from the first one's.
export const weather: SampleCourse = {
  course: {
    id: '40',
    title: 'Weather and Climate',
    description: 'Read the sky and the forecast, and tell the weather of a day from the climate of a place.',
    grade: '5',
    subject: 'Geography',
    updatedAt: '2025-09-10T08:00:00.000Z',
  },
  lessons: [
    {
      id: '4001',
      courseId: '40',
      order: 1,
      title: 'Weather Is Today, Climate Is the Pattern',
      content: [
        'Weather is the state of the air at one place and one time: how warm it is, how hard the wind blows, whether there is cloud, rain or snow.',
        'Climate is the pattern of weather over many years. A place with a hot, dry climate can still have a cold night or a rainy day.',
      ].join('\n\n'),
    },
    {
      id: '4002',
      courseId: '40',
      order: 2,
      title: 'Reading the Clouds',
      content: `<h2>Three families of clouds</h2>
<ul>
  <li><strong>Cumulus</strong>: heaped white clouds of fair weather; tall ones can bring showers.</li>
  <li><strong>Stratus</strong>: flat grey layers that often bring drizzle.</li>
  <li><strong>Cirrus</strong>: thin wisps high in the sky, made of ice.</li>
</ul>`,
    },
  ],
  questions: [
    {
      id: '40-q1',
      courseId: '40',
      lessonId: '4001',
      assessmentId: 'assessment-40',
      text: 'Which describes the climate of a place?',
      choices: [
        { id: '40-q1-a', text: 'The rain that fell this morning' },
        { id: '40-q1-b', text: 'The pattern of its weather over many years', isCorrect: true },
        { id: '40-q1-c', text: 'Tomorrow\u2019s forecast' },
      ],
    },
    {
      id: '40-q2',
      courseId: '40',
      lessonId: '4002',
      assessmentId: 'assessment-40',
      text: 'Which clouds are thin wisps made of ice?',
      choices: [
        { id: '40-q2-a', text: 'Cumulus' },
        { id: '40-q2-b', text: 'Stratus' },
        { id: '40-q2-c', text: 'Cirrus', isCorrect: true },
      ],
    },
    {
      id: '40-q3',
      courseId: '40',
      lessonId: null,
      assessmentId: 'assessment-40',
      text: 'Flat grey layers of cloud often bring what?',
      choices: [
        { id: '40-q3-a', text: 'Drizzle', isCorrect: true },
        { id: '40-q3-b', text: 'Hail the size of eggs' },
        { id: '40-q3-c', text: 'A cloudless sky' },
      ],
    },
  ],
};
