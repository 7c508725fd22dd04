// How far one course download has come: its figure, which media file it is on, and how
// much of that file has arrived. Pure: the downloader tells it what happened and it says
// what to report.
//
// The figure keeps its milestones (5, 30, 60, one figure per media file ending at 95, then
// 100) and, while a file whose length is known arrives, moves within that file's share by
// the bytes received, so a large file no longer holds the bar still. Figures are whole
// numbers and never go down.
import { DOWNLOAD_DONE, MEDIA_SPAN, RECORDS_STORED, mediaFigure } from './download-figures';

export type DownloadState = 'running' | 'done' | 'failed' | 'cancelled';

export interface MediaFileProgress {
  // The file's place in the course's media list, from 1, and the list's length.
  readonly n: number;
  readonly m: number;
  readonly receivedBytes: number;
  // The length the server announced; null when it gave none.
  readonly totalBytes: number | null;
}

export interface DownloadProgressRecord {
  readonly figure: number;
  readonly state: DownloadState;
  // The media file being fetched; null before the media files and once the download ends.
  readonly file: MediaFileProgress | null;
}

export const STARTING_RECORD: DownloadProgressRecord = Object.freeze({ figure: 0, state: 'running', file: null });

// Byte updates that leave the figure where it is are passed on at most once per this many
// bytes, so that a view showing them is not redrawn for every arriving chunk or piece: each
// redraw of the course page leaves garbage that WebKitGTK collects late, and a megabyte step
// redrew it some fifteen times a second during a fast download, for 18 MB more memory.
export const BYTES_STEP = 8 * 1_048_576;

// The figure while the file at index (from 0) of count files has received the given part of
// its length: the share of the files before it plus its own part of one share. The division
// comes first, as for the figure at a file's end, so a whole file gives exactly that figure.
export function figureWithinFile(index: number, count: number, received: number, total: number | null): number {
  const part = total === null || total <= 0 ? 0 : Math.min(received / total, 1);
  return RECORDS_STORED + Math.round(((index + part) / Math.max(count, 1)) * MEDIA_SPAN);
}

export interface DownloadProgressListeners {
  // A figure the download reports: every milestone and every file's end, repeats included,
  // and each new figure within a file.
  figure?: (figure: number) => void;
  // Every change worth showing.
  record?: (record: DownloadProgressRecord) => void;
}

export class DownloadProgressModel {
  #current: DownloadProgressRecord = STARTING_RECORD;
  #bytesShown = 0;
  #fileIndex = 0;

  readonly #listeners: DownloadProgressListeners;

  constructor(listeners: DownloadProgressListeners) {
    this.#listeners = listeners;
  }

  read(): DownloadProgressRecord {
    return this.#current;
  }

  milestone(figure: number): void {
    this.#report(figure, { file: null });
  }

  startFile(index: number, count: number): void {
    this.#fileIndex = index;
    this.#bytesShown = 0;
    this.#change({ file: { n: index + 1, m: count, receivedBytes: 0, totalBytes: null } });
  }

  fileBytes(received: number, total: number | null): void {
    const file = this.#current.file;
    if (!file) return;
    const moved = { file: { ...file, receivedBytes: received, totalBytes: total } };
    const within = figureWithinFile(this.#fileIndex, file.m, received, total);
    // The file's own end figure is reported when the file ends, not before.
    if (within > this.#current.figure && within < mediaFigure(this.#fileIndex, file.m)) {
      this.#report(within, moved);
    } else if (received - this.#bytesShown >= BYTES_STEP) {
      this.#change(moved);
    } else {
      this.#current = Object.freeze({ ...this.#current, ...moved });
    }
  }

  fileDone(index: number, count: number): void {
    this.#report(mediaFigure(index, count), {});
  }

  finish(): void {
    this.#report(DOWNLOAD_DONE, { state: 'done', file: null });
  }

  fail(state: 'failed' | 'cancelled' = 'failed'): void {
    this.#change({ state, file: null });
  }

  #report(figure: number, fields: Partial<DownloadProgressRecord>): void {
    this.#change({ ...fields, figure: Math.max(this.#current.figure, figure) });
    this.#listeners.figure?.(figure);
  }

  #change(fields: Partial<DownloadProgressRecord>): void {
    this.#current = Object.freeze({ ...this.#current, ...fields });
    this.#bytesShown = this.#current.file?.receivedBytes ?? 0;
    this.#listeners.record?.(this.#current);
  }
}
