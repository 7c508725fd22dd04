import type { SampleCourse } from '../wire-types';

export const riverCivilisations: SampleCourse = {
  course: {
    id: '3',
    title: 'Early River Civilisations',
    description: 'How the Nile, the Tigris and Euphrates, and the Indus made the first cities possible, and what those cities left behind.',
    grade: '8',
    subject: 'History',
    thumbnailUrl: '/uploads/thumbnails/rivers.svg',
    updatedAt: '2025-09-05T08:00:00.000Z',
  },
  lessons: [
    {
      id: '301',
      courseId: '3',
      order: 1,
      title: 'Why Rivers?',
      content: `<p>The first cities grew up beside great rivers. Around 3500 BCE, farmers in southern Mesopotamia, between the Tigris and the Euphrates, were producing enough food to support people who did not farm at all: priests, scribes, builders and traders.</p>
<p>Rivers gave these societies three things:</p>
<ol>
  <li><strong>Water for crops</strong>, carried to the fields through canals and ditches.</li>
  <li><strong>Fertile soil</strong>, laid down as silt when the rivers flooded.</li>
  <li><strong>Transport</strong>, since heavy goods such as grain and stone moved far more easily by boat than over land.</li>
</ol>
<p>Controlling the water took organisation. Canals had to be dug, cleaned and shared fairly, and that work helped give rise to leaders, laws and record-keeping.</p>`,
    },
    {
      id: '302',
      courseId: '3',
      order: 2,
      title: 'Egypt and the Nile',
      content: [
        "Egyptian farming followed the Nile's yearly flood. Each summer the river rose and covered the fields along its banks; when the water went down in autumn it left a layer of dark, fertile mud. The Egyptians called their land Kemet, the black land, after this soil.",
        'Farmers divided the year into three seasons:\nAkhet, the flood\nPeret, the growing season\nShemu, the harvest',
        'Around 3100 BCE, Upper and Lower Egypt were united under a single king. Later rulers were called pharaohs. Their government collected part of every harvest as tax and stored it in granaries: food that could be handed out in years when the flood was too low.',
      ].join('\n\n'),
      mediaUrls: [],
    },
    {
      id: '303',
      courseId: '3',
      order: 3,
      title: 'Writing and Record-Keeping',
      content: `  <h2>Cuneiform and hieroglyphs</h2>
<p>Writing began as a way of keeping accounts. In Mesopotamia, scribes pressed a cut reed into wet clay tablets, making wedge-shaped marks now called <em>cuneiform</em> (from the Latin <em>cuneus</em>, "wedge"). The earliest tablets, from around 3200 BCE, record quantities of grain, beer and livestock.</p>
<p>Egyptian scribes used <em>hieroglyphs</em>, picture-signs carved on monuments, and a faster joined-up script called hieratic for everyday writing on papyrus.</p>
<blockquote>Training as a scribe took years, but it led to some of the most respected jobs in society.</blockquote>
<p>The writing of the Indus Valley cities, found on small stone seals, has still not been deciphered.</p>`,
      mediaUrls: [],
    },
  ],
  questions: [
    {
      id: '3-q1',
      courseId: '3',
      lessonId: '301',
      assessmentId: 'assessment-3',
      text: 'Why did the first farmers of Mesopotamia dig canals?',
      choices: [
        { id: '3-q1-a', text: 'To carry river water to their fields', isCorrect: true },
        { id: '3-q1-b', text: 'To protect their cities from invaders' },
        { id: '3-q1-c', text: 'To drain the sea' },
        { id: '3-q1-d', text: 'To mark the borders between kingdoms' },
      ],
    },
    {
      id: '3-q2',
      courseId: '3',
      lessonId: '302',
      assessmentId: 'assessment-3',
      text: "What did the Nile's yearly flood leave behind on the fields?",
      choices: [
        { id: '3-q2-a', text: 'Salt that ruined the crops' },
        { id: '3-q2-b', text: 'A layer of fertile mud', isCorrect: true },
        { id: '3-q2-c', text: 'Sand from the desert' },
        { id: '3-q2-d', text: 'Nothing: the water simply drained away' },
      ],
    },
    {
      id: '3-q3',
      courseId: '3',
      lessonId: '302',
      assessmentId: 'assessment-3',
      text: 'What was Akhet in the Egyptian farming year?',
      choices: [
        { id: '3-q3-a', text: 'The harvest' },
        { id: '3-q3-b', text: 'The growing season' },
        { id: '3-q3-c', text: 'The season of the flood', isCorrect: true },
        { id: '3-q3-d', text: 'The dry winter months' },
      ],
    },
    {
      id: '3-q4',
      courseId: '3',
      lessonId: '303',
      assessmentId: 'assessment-3',
      text: 'What did the earliest cuneiform tablets mostly record?',
      choices: [
        { id: '3-q4-a', text: 'Poems about gods and heroes' },
        { id: '3-q4-b', text: 'Maps of the rivers' },
        { id: '3-q4-c', text: 'Letters between kings' },
        { id: '3-q4-d', text: 'Quantities of goods such as grain and livestock', isCorrect: true },
      ],
    },
  ],
};
