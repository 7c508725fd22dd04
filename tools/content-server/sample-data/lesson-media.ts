import { RIVER_PLATE_COUNT, riverPlatePath } from '../media/demo-media';

// Which media files each lesson and question names, kept apart from the lesson texts.
// Addresses come in the two forms the portal must handle: a path on the server
// ("/uploads/…") and an absolute URL. Absolute ones start with SERVER_ORIGIN, which is
// replaced by the running server's own origin when a course is served, since tests start
// the server on any port.

export const SERVER_ORIGIN = '{server-origin}';

const absolute = (path: string) => SERVER_ORIGIN + path;
const plate = (index: number) => `/uploads/${riverPlatePath(index)}`;
const plates = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, offset) => from + offset);

export const lessonMedia: Readonly<Record<string, string[]>> = {
  // A lesson with every kind: document, video in both containers, audio and a picture.
  '701': [
    '/uploads/fractions/fractions-worksheet.pdf',
    absolute('/uploads/fractions/cutting-a-pizza.webm'),
    '/uploads/fractions/cutting-a-pizza.mp4',
    '/uploads/fractions/three-eighths.ogg',
    absolute('/uploads/fractions/fraction-wall.png'),
  ],
  '703': ['/uploads/fractions/place-values.jpg'],
  '1201': ['/uploads/cells/plant-cell.png'],
  '1202': [absolute('/uploads/cells/under-the-microscope.mp4'), '/uploads/cells/parts-of-a-cell.ogg'],
  '1203': ['/uploads/cells/cell-study-notes.pdf'],
  // The large course: its picture archive makes a download take a visible moment.
  '301': ['/uploads/rivers/river-timeline.pdf', absolute('/uploads/rivers/nile-flood.webm')],
  '302': plates(1, RIVER_PLATE_COUNT / 2).map(plate),
  '303': plates(RIVER_PLATE_COUNT / 2 + 1, RIVER_PLATE_COUNT).map((index) => (index % 2 === 0 ? absolute(plate(index)) : plate(index))),
  '2101': ['/uploads/paragraphs/model-paragraph.pdf', '/uploads/paragraphs/read-aloud.mp3'],
  '2102': [absolute('/uploads/paragraphs/paragraph-plan.png')],
  '4001': ['/uploads/weather/weather-notes.pdf', '/uploads/weather/forecast.ogg'],
  '4002': [absolute('/uploads/weather/cloud-types.png')],
};

export const questionMedia: Readonly<Record<string, string>> = {
  // The same picture as lesson 701 names absolutely: one file, two addresses.
  '7-q1': '/uploads/fractions/fraction-wall.png',
  '7-q4': absolute('/uploads/fractions/place-values.jpg'),
  '12-q3': '/uploads/cells/plant-cell.png',
  '3-q2': plate(5),
  '40-q2': '/uploads/weather/cloud-types.png',
};

/** Replaces the origin placeholder of an absolute address with the server's origin. */
export function servedAddress(address: string, origin: string): string {
  return address.startsWith(SERVER_ORIGIN) ? origin + address.slice(SERVER_ORIGIN.length) : address;
}
