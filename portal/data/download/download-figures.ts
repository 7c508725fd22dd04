// The progress figures of a course download. Pure.

export const BUNDLE_REQUESTED = 5;
export const BUNDLE_RECEIVED = 30;
export const RECORDS_STORED = 60;
export const DOWNLOAD_DONE = 100;
// The media files share the span from 60 to 95 between them.
export const MEDIA_SPAN = 35;

// The figure after the file at position index (from 0) of count files. The division comes
// first and in double precision, then the rounding with halves going up, so that the 47th
// of 70 files reports 83: 47 / 70 * 35 falls just below 23.5.
export function mediaFigure(index: number, count: number): number {
  return RECORDS_STORED + Math.round(((index + 1) / Math.max(count, 1)) * MEDIA_SPAN);
}
