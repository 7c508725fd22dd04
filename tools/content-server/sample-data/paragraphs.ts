import type { SampleCourse } from '../wire-types';

export const paragraphs: SampleCourse = {
  course: {
    id: '21',
    title: 'Writing Clear Paragraphs',
    description: 'Plan, write and check paragraphs that make one point and make it well.',
    grade: 6,
    subject: 'English',
    updatedAt: '2025-09-08T08:00:00.000Z',
  },
  lessons: [
    {
      id: '2101',
      courseId: '21',
      order: 1,
      title: 'One Paragraph, One Idea',
      content: [
        'A paragraph is a group of sentences about one main idea. When the idea changes, start a new paragraph.',
        'Most good paragraphs have three parts:\nTopic sentence: tells the reader what the paragraph is about.\nSupporting sentences: give the details, examples or reasons.\nClosing sentence: sums up, or leads into the next paragraph.',
        'Read your paragraph back and ask: does every sentence help explain the topic sentence? If one does not, move it or cut it.',
      ].join('\n\n'),
    },
    {
      id: '2102',
      courseId: '21',
      order: 2,
      title: 'Linking Your Ideas',
      content: `<p>Linking words and phrases, sometimes called <em>connectives</em>, show how one sentence relates to the next.</p>
<table>
  <tr><th>To add</th><td>also, furthermore, in addition</td></tr>
  <tr><th>To contrast</th><td>however, on the other hand, although</td></tr>
  <tr><th>To show a result</th><td>so, therefore, as a result</td></tr>
  <tr><th>To put in order</th><td>first, next, finally</td></tr>
</table>
<p>Compare these two versions:</p>
<p><em>It rained all morning. The match went ahead.</em></p>
<p><em>It rained all morning. <strong>However</strong>, the match went ahead.</em></p>
<p>The second version tells the reader that the result was a surprise.</p>`,
      mediaUrls: [],
    },
  ],
  questions: [
    {
      id: '21-q1',
      courseId: '21',
      lessonId: '2101',
      assessmentId: 'assessment-21',
      text: 'What is the job of a topic sentence?',
      choices: [
        { id: '21-q1-a', text: 'To tell the reader what the paragraph is about', isCorrect: true },
        { id: '21-q1-b', text: 'To end the paragraph' },
        { id: '21-q1-c', text: 'To give one example' },
        { id: '21-q1-d', text: 'To bring in a new idea halfway through' },
      ],
    },
    {
      id: '21-q2',
      courseId: '21',
      lessonId: '2102',
      assessmentId: 'assessment-21',
      text: 'Which linking word shows contrast?',
      choices: [
        { id: '21-q2-a', text: 'Furthermore' },
        { id: '21-q2-b', text: 'Therefore' },
        { id: '21-q2-c', text: 'However', isCorrect: true },
        { id: '21-q2-d', text: 'Next' },
      ],
    },
    {
      id: '21-q3',
      courseId: '21',
      lessonId: null,
      assessmentId: 'assessment-21',
      text: 'When should you start a new paragraph?',
      choices: [
        { id: '21-q3-a', text: 'After exactly five sentences' },
        { id: '21-q3-b', text: 'Whenever a sentence is long' },
        { id: '21-q3-c', text: 'Only at the end of a page' },
        { id: '21-q3-d', text: 'When the main idea changes', isCorrect: true },
      ],
    },
  ],
};
