import type { SampleCourse } from '../wire-types';

export const fractions: SampleCourse = {
  course: {
    id: '7',
    title: 'Fractions and Decimals',
    description: 'Understand what fractions mean, find equivalent fractions, and move confidently between fractions and decimals.',
    grade: 6,
    subject: 'Mathematics',
    thumbnailUrl: '/uploads/thumbnails/fractions.svg',
    updatedAt: '2025-09-01T08:00:00.000Z',
  },
  lessons: [
    {
      id: '701',
      courseId: '7',
      order: 1,
      title: 'What a Fraction Means',
      content: `
    <h2>Parts of a whole</h2>
    <p>A fraction describes part of a whole that has been split into <strong>equal</strong> parts. The bottom number, the <em>denominator</em>, says how many equal parts the whole has. The top number, the <em>numerator</em>, says how many of those parts we are talking about.</p>
    <p>If a pizza is cut into 8 equal slices and you eat 3 of them, you have eaten <strong>3/8</strong> of the pizza. The 5 slices left are 5/8 of it.</p>
    <ul>
      <li>Numerator: the parts we count.</li>
      <li>Denominator: the parts in the whole.</li>
      <li>The parts must be equal in size, or the fraction means nothing.</li>
    </ul>
    <p>A fraction whose numerator is larger than its denominator, such as 7/4, is called an <em>improper fraction</em>. It is more than one whole: 7/4 is the same as 1 whole and 3/4, written 1&frac34;.</p>`,
      mediaUrls: [],
    },
    {
      id: '702',
      courseId: '7',
      order: 2,
      title: 'Equivalent Fractions',
      content: [
        'Two fractions are equivalent when they name the same amount. 1/2, 2/4 and 4/8 all describe exactly half of something.',
        'To make an equivalent fraction, multiply the numerator and the denominator by the same number:\n1/2 = (1 × 3)/(2 × 3) = 3/6\n2/5 = (2 × 4)/(5 × 4) = 8/20',
        'Dividing both numbers by a common factor works the other way and simplifies the fraction: 12/16 divided through by 4 gives 3/4. A fraction is in its simplest form when the only common factor of its numerator and denominator is 1.',
        'Remember: changing only the top number or only the bottom number changes the amount. 1/2 < 2/2, because 2/2 is a whole.',
      ].join('\n\n'),
    },
    {
      id: '703',
      courseId: '7',
      order: 3,
      title: 'From Fractions to Decimals',
      content: `<h2>Tenths, hundredths and thousandths</h2>
<p>Decimals are fractions whose denominators are 10, 100, 1000 and so on. The first digit after the decimal point counts tenths, the second hundredths and the third thousandths.</p>
<table>
  <thead><tr><th>Fraction</th><th>Decimal</th></tr></thead>
  <tbody>
    <tr><td>1/10</td><td>0.1</td></tr>
    <tr><td>1/4 = 25/100</td><td>0.25</td></tr>
    <tr><td>3/8 = 375/1000</td><td>0.375</td></tr>
  </tbody>
</table>
<p>To turn any fraction into a decimal, divide the numerator by the denominator: 3 &divide; 8 = 0.375. Some divisions never end: 1 &divide; 3 = 0.333&hellip;, a <em>recurring</em> decimal.</p>`,
      mediaUrls: [],
    },
    {
      id: '704',
      courseId: '7',
      order: 4,
      title: 'Comparing and Ordering',
      content: [
        'To compare fractions with the same denominator, compare the numerators: 5/9 > 2/9.',
        'With different denominators, first rewrite both fractions over a common denominator. To compare 2/3 and 3/5, use 15:\n2/3 = 10/15\n3/5 = 9/15\nso 2/3 > 3/5.',
        'Decimals are often the quickest way to order a mixed list. To put 0.6, 5/8 and 0.58 in order, write 5/8 as 0.625:\n0.58 < 0.6 < 0.625',
      ].join('\n\n'),
    },
  ],
  questions: [
    {
      id: '7-q1',
      courseId: '7',
      lessonId: '701',
      assessmentId: 'assessment-7',
      text: 'In the fraction 3/8, what does the 8 tell you?',
      choices: [
        { id: '7-q1-a', text: 'How many equal parts the whole is split into', isCorrect: true },
        { id: '7-q1-b', text: 'How many parts were taken' },
        { id: '7-q1-c', text: 'How many wholes there are' },
        { id: '7-q1-d', text: 'The size of each part in centimetres' },
      ],
    },
    {
      id: '7-q2',
      courseId: '7',
      lessonId: '702',
      assessmentId: 'assessment-7',
      text: 'Which fraction is equivalent to 2/3?',
      choices: [
        { id: '7-q2-a', text: '3/4' },
        { id: '7-q2-b', text: '4/6', isCorrect: true },
        { id: '7-q2-c', text: '2/6' },
        { id: '7-q2-d', text: '4/9' },
      ],
    },
    {
      id: '7-q3',
      courseId: '7',
      lessonId: '702',
      assessmentId: 'assessment-7',
      text: 'What is 12/16 in its simplest form?',
      choices: [
        { id: '7-q3-a', text: '6/8' },
        { id: '7-q3-b', text: '4/3' },
        { id: '7-q3-c', text: '3/4', isCorrect: true },
        { id: '7-q3-d', text: '2/3' },
      ],
    },
    {
      id: '7-q4',
      courseId: '7',
      lessonId: '703',
      assessmentId: 'assessment-7',
      text: 'What is 3/8 written as a decimal?',
      choices: [
        { id: '7-q4-a', text: '0.38' },
        { id: '7-q4-b', text: '3.8' },
        { id: '7-q4-c', text: '0.83' },
        { id: '7-q4-d', text: '0.375', isCorrect: true },
      ],
    },
    {
      id: '7-q5',
      courseId: '7',
      lessonId: '704',
      assessmentId: 'assessment-7',
      text: 'Which list is in order from smallest to largest?',
      choices: [
        { id: '7-q5-a', text: '0.58, 0.6, 5/8', isCorrect: true },
        { id: '7-q5-b', text: '5/8, 0.6, 0.58' },
        { id: '7-q5-c', text: '0.6, 0.58, 5/8' },
        { id: '7-q5-d', text: '0.58, 5/8, 0.6' },
      ],
    },
  ],
};
