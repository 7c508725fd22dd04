import type { SampleCourse } from '../wire-types';

export const cells: SampleCourse = {
  course: {
    id: '12',
    title: 'Cells and Living Things',
    description: 'Discover the building blocks of life: what cells are, what is inside them, and how they work together as tissues and organs.',
    grade: '7',
    subject: 'Science',
    updatedAt: '2025-09-03T08:00:00.000Z',
  },
  lessons: [
    {
      id: '1201',
      courseId: '12',
      order: 1,
      title: 'What Is a Cell?',
      content: [
        'Every living thing is made of one or more cells. A cell is the smallest unit that can carry out the processes of life: taking in food, releasing energy, growing, responding to its surroundings and reproducing.',
        'Some organisms, such as bacteria and yeast, are a single cell. Others, such as oak trees and people, are made of billions of cells working together.',
        'Most cells are too small to see without a microscope. A typical human cell is about 0.01 mm across, so about 100 of them side by side would span a single millimetre.',
      ].join('\n\n'),
      mediaUrls: [],
    },
    {
      id: '1202',
      courseId: '12',
      order: 2,
      title: 'Inside Animal and Plant Cells',
      content: `<h2>Parts that animal and plant cells share</h2>
<ul>
  <li><strong>Cell membrane</strong>: a thin layer that controls what enters and leaves the cell.</li>
  <li><strong>Cytoplasm</strong>: a jelly-like substance where most chemical reactions happen.</li>
  <li><strong>Nucleus</strong>: contains the genetic material and controls the cell's activities.</li>
  <li><strong>Mitochondria</strong>: where respiration releases energy from food.</li>
</ul>
<h2>Parts found only in plant cells</h2>
<ul>
  <li><strong>Cell wall</strong>: made of cellulose; it strengthens and supports the cell.</li>
  <li><strong>Chloroplasts</strong>: contain chlorophyll, which absorbs light for photosynthesis.</li>
  <li><strong>Permanent vacuole</strong>: filled with cell sap; it keeps the cell firm.</li>
</ul>
<p>Regular, box-like shapes and green chloroplasts are good signs that you are looking at plant cells under the microscope, although cells from roots have no chloroplasts because no light reaches them.</p>`,
    },
    {
      id: '1203',
      courseId: '12',
      order: 3,
      title: 'From Cells to Organ Systems',
      content: [
        'Cells in a multicellular organism are organised in levels. Each level is built from the one before it:\ncell → tissue → organ → organ system → organism',
        'A tissue is a group of similar cells doing the same job, such as muscle tissue, which contracts.\nAn organ is made of several tissues working together. The stomach contains muscle tissue to churn food, glandular tissue to produce digestive juices, and lining tissue to cover its surfaces.\nAn organ system is a group of organs with a shared task. The digestive system includes the mouth, oesophagus, stomach, intestines, liver and pancreas.',
        'Specialised cells have shapes suited to their jobs. Red blood cells have no nucleus, which leaves more room to carry oxygen. Root hair cells have long, thin extensions that give a large surface for taking in water.',
      ].join('\n\n'),
      mediaUrls: [],
    },
  ],
  questions: [
    {
      id: '12-q1',
      courseId: '12',
      lessonId: '1201',
      assessmentId: 'assessment-12',
      text: 'What is the smallest unit that can carry out all the processes of life?',
      choices: [
        { id: '12-q1-a', text: 'An atom' },
        { id: '12-q1-b', text: 'A cell', isCorrect: true },
        { id: '12-q1-c', text: 'A tissue' },
        { id: '12-q1-d', text: 'An organ' },
      ],
    },
    {
      id: '12-q2',
      courseId: '12',
      lessonId: '1202',
      assessmentId: 'assessment-12',
      text: 'Which part controls what enters and leaves a cell?',
      choices: [
        { id: '12-q2-a', text: 'The cell membrane', isCorrect: true },
        { id: '12-q2-b', text: 'The nucleus' },
        { id: '12-q2-c', text: 'The cell wall' },
        { id: '12-q2-d', text: 'The vacuole' },
      ],
    },
    {
      id: '12-q3',
      courseId: '12',
      lessonId: '1202',
      assessmentId: 'assessment-12',
      text: 'Which of these is found in plant cells but not in animal cells?',
      choices: [
        { id: '12-q3-a', text: 'Mitochondria' },
        { id: '12-q3-b', text: 'Cytoplasm' },
        { id: '12-q3-c', text: 'A nucleus' },
        { id: '12-q3-d', text: 'Chloroplasts', isCorrect: true },
      ],
    },
    {
      id: '12-q4',
      courseId: '12',
      lessonId: '1203',
      assessmentId: 'assessment-12',
      text: 'Which list goes from the simplest level of organisation to the most complex?',
      choices: [
        { id: '12-q4-a', text: 'Tissue, cell, organ, organ system' },
        { id: '12-q4-b', text: 'Cell, tissue, organ, organ system', isCorrect: true },
        { id: '12-q4-c', text: 'Organ, tissue, cell, organ system' },
        { id: '12-q4-d', text: 'Cell, organ, tissue, organ system' },
      ],
    },
  ],
};
