// The media files of the sample courses: where each is served and how it is made.
// Nothing binary is kept in the repository; every file is made from these recipes with
// Debian's tools at the first start (see media-generator.ts) and kept in the data folder.

export const MEDIA_PREFIX = '/uploads/';

/** One program run. `stdoutTo` names a file (relative to the output folder) for what it prints. */
export interface ToolRun {
  program: 'ffmpeg' | 'espeak-ng' | 'groff';
  args: string[];
  stdoutTo?: string;
}

/**
 * A recipe makes one or more files in one go (one ffmpeg run writes all the plates).
 * Paths are relative to the media folder and are also the path under /uploads/.
 * `sources` are texts written into the working folder before the runs (troff input).
 */
export interface MediaRecipe {
  outputs: string[];
  sources?: Record<string, string>;
  runs: ToolRun[];
}

const FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const QUIET = ['-hide_banner', '-loglevel', 'error', '-nostdin', '-y'];

// drawtext treats ':' and '\'' specially; the captions below avoid both, this guards slips.
function caption(text: string, size: number, y: string, colour = 'white'): string {
  if (/[:'\\%,;]/.test(text)) throw new Error(`caption ${JSON.stringify(text)} holds a character drawtext would misread`);
  return `drawtext=fontfile=${FONT}:text='${text}':fontsize=${size}:fontcolor=${colour}:x=(w-text_w)/2:y=${y}`;
}

/** A short clip: a moving test pattern with a caption and a tone, in the container the name gives. */
function video(output: string, title: string, seconds: number, tone: number): MediaRecipe {
  const codec = output.endsWith('.webm')
    ? ['-c:v', 'libvpx-vp9', '-deadline', 'realtime', '-cpu-used', '8', '-b:v', '150k', '-c:a', 'libopus', '-b:a', '32k']
    : ['-c:v', 'libx264', '-preset', 'veryfast', '-pix_fmt', 'yuv420p', '-b:v', '150k', '-c:a', 'aac', '-b:a', '48k', '-movflags', '+faststart'];
  return {
    outputs: [output],
    runs: [
      {
        program: 'ffmpeg',
        args: [
          ...QUIET,
          '-f', 'lavfi', '-i', `testsrc2=size=320x180:rate=24:duration=${seconds}`,
          '-f', 'lavfi', '-i', `sine=frequency=${tone}:duration=${seconds}`,
          '-vf', caption(title, 22, 'h-40'),
          ...codec, '-shortest', output,
        ],
      },
    ],
  };
}

/** A spoken sentence: espeak-ng writes a WAV, ffmpeg encodes it as the name's format. */
function speech(output: string, sentence: string): MediaRecipe {
  const wav = `${output}.wav`;
  const codec = output.endsWith('.mp3') ? ['-c:a', 'libmp3lame', '-b:a', '48k'] : ['-c:a', 'libvorbis', '-q:a', '2'];
  return {
    outputs: [output],
    runs: [
      { program: 'espeak-ng', args: ['-v', 'en', '-s', '150', '-w', wav, sentence] },
      { program: 'ffmpeg', args: [...QUIET, '-i', wav, ...codec, output] },
    ],
  };
}

/** A still picture with a title on a coloured ground. */
function picture(output: string, title: string, colour: string): MediaRecipe {
  return {
    outputs: [output],
    runs: [{ program: 'ffmpeg', args: [...QUIET, '-f', 'lavfi', '-i', `color=c=${colour}:size=480x270:duration=1`, '-vf', caption(title, 40, '(h-text_h)/2'), '-frames:v', '1', output] }],
  };
}

/** A multi-page PDF with real text, set by groff from -ms markup; `.bp` starts a page. */
function document(output: string, troff: string): MediaRecipe {
  const source = `${output}.ms`;
  return { outputs: [output], sources: { [source]: troff }, runs: [{ program: 'groff', args: ['-ms', '-Tpdf', source], stdoutTo: output }] };
}

export const RIVER_PLATE_COUNT = 36;

export function riverPlatePath(index: number): string {
  return `rivers/plates/plate-${String(index).padStart(2, '0')}.jpg`;
}

/** The picture archive of the large course: numbered plates, all made by one ffmpeg run. */
function plates(): MediaRecipe {
  const pattern = 'rivers/plates/plate-%02d.jpg';
  return {
    outputs: Array.from({ length: RIVER_PLATE_COUNT }, (_, index) => riverPlatePath(index + 1)),
    runs: [
      {
        program: 'ffmpeg',
        args: [
          ...QUIET,
          '-f', 'lavfi', '-i', `color=c=0xb45309:size=320x180:rate=1:duration=${RIVER_PLATE_COUNT}`,
          '-vf', `drawtext=fontfile=${FONT}:text='Plate %{eif\\:n+1\\:d}':fontsize=36:fontcolor=white:x=(w-text_w)/2:y=(h-text_h)/2`,
          '-frames:v', String(RIVER_PLATE_COUNT), '-start_number', '1', '-q:v', '5', pattern,
        ],
      },
    ],
  };
}

const FRACTIONS_WORKSHEET = `.TL
Fractions and Decimals: Worksheet
.AU
Quillorn demo course
.NH
Parts of a whole
.PP
A fraction names a number of equal parts of a whole. In 3/8 the denominator 8 says the
whole is cut into eight equal parts and the numerator 3 says that three of them are meant.
.IP 1.
Shade 3/8 of a circle cut into eight equal slices.
.IP 2.
Write the fraction of the circle that is not shaded.
.bp
.NH
Equivalent fractions
.PP
Multiply or divide the numerator and the denominator by the same number and the amount
stays the same: 1/2 = 2/4 = 4/8.
.IP 3.
Write two fractions equivalent to 3/4.
.IP 4.
Simplify 12/16.
.bp
.NH
Fractions to decimals
.PP
Divide the numerator by the denominator: 3/8 = 3 \\(di 8 = 0.375.
.IP 5.
Write 1/4, 1/5 and 5/8 as decimals.
.IP 6.
Order 0.58, 5/8 and 0.6 from smallest to largest.
`;

const CELLS_NOTES = `.TL
Cells: Study Notes
.AU
Quillorn demo course
.NH
What a cell does
.PP
Every living thing is made of cells. A cell takes in food, releases energy, grows,
responds to its surroundings and reproduces.
.bp
.NH
Looking through a microscope
.PP
Place the slide on the stage, start with the lowest magnification and focus with the
coarse knob before the fine one. Draw what you see with a sharp pencil and label it.
`;

const RIVERS_TIMELINE = `.TL
Early River Civilisations: Timeline
.AU
Quillorn demo course
.NH
Mesopotamia
.PP
Farming villages spread along the Tigris and the Euphrates. Canals carried water to the
fields, and cities such as Uruk grew up around temples and stores of grain.
.bp
.NH
Egypt
.PP
The yearly flood of the Nile left a layer of fertile mud. The Egyptian year began with the
season of the flood, Akhet.
.bp
.NH
Writing
.PP
The first writing recorded quantities of goods such as grain and livestock.
`;

const PARAGRAPHS_MODEL = `.TL
Writing Clear Paragraphs: A Model
.AU
Quillorn demo course
.NH
A model paragraph
.PP
Rivers shaped the first cities. Their water watered the crops, their floods renewed the
soil and their currents carried boats loaded with goods. Where a river was reliable,
farmers could grow more food than they needed, and towns could grow.
.bp
.NH
What to notice
.IP \\(bu
The topic sentence comes first and says what the paragraph is about.
.IP \\(bu
Each sentence after it supports that one idea.
`;

const WEATHER_NOTES = `.TL
Weather and Climate: Notes
.AU
Quillorn demo course
.NH
Weather
.PP
Weather is the state of the air at one place and time: its temperature, wind, cloud and rain.
.bp
.NH
Climate
.PP
Climate is the pattern of weather over many years. A desert can have a cold night and
still have a hot, dry climate.
`;

export const DEMO_MEDIA: readonly MediaRecipe[] = [
  document('fractions/fractions-worksheet.pdf', FRACTIONS_WORKSHEET),
  video('fractions/cutting-a-pizza.webm', 'Cutting a pizza into eighths', 3, 440),
  video('fractions/cutting-a-pizza.mp4', 'Cutting a pizza into eighths', 3, 440),
  speech('fractions/three-eighths.ogg', 'Three eighths is the same as zero point three seven five.'),
  picture('fractions/fraction-wall.png', 'Fraction wall', '0x2563eb'),
  picture('fractions/place-values.jpg', 'Tenths and hundredths', '0x1e40af'),
  document('cells/cell-study-notes.pdf', CELLS_NOTES),
  video('cells/under-the-microscope.mp4', 'Under the microscope', 3, 523),
  speech('cells/parts-of-a-cell.ogg', 'The nucleus controls the activities of the cell.'),
  picture('cells/plant-cell.png', 'A plant cell', '0x15803d'),
  document('rivers/river-timeline.pdf', RIVERS_TIMELINE),
  video('rivers/nile-flood.webm', 'The Nile in flood', 3, 330),
  plates(),
  document('paragraphs/model-paragraph.pdf', PARAGRAPHS_MODEL),
  speech('paragraphs/read-aloud.mp3', 'A topic sentence tells the reader what the paragraph is about.'),
  picture('paragraphs/paragraph-plan.png', 'Plan your paragraph', '0x7c3aed'),
  document('weather/weather-notes.pdf', WEATHER_NOTES),
  picture('weather/cloud-types.png', 'Cloud types', '0x0369a1'),
  speech('weather/forecast.ogg', 'Tomorrow will be cloudy with light rain in the afternoon.'),
];

export const CONTENT_TYPES: Readonly<Record<string, string>> = {
  pdf: 'application/pdf',
  webm: 'video/webm',
  mp4: 'video/mp4',
  ogg: 'audio/ogg',
  mp3: 'audio/mpeg',
  png: 'image/png',
  jpg: 'image/jpeg',
  svg: 'image/svg+xml',
};

export function contentTypeOf(path: string): string {
  const extension = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  return CONTENT_TYPES[extension] ?? 'application/octet-stream';
}

/** Every generated file, by its path relative to the media folder. */
export const DEMO_MEDIA_PATHS: ReadonlySet<string> = new Set(DEMO_MEDIA.flatMap((recipe) => recipe.outputs));
