import { describe, expect, it } from 'vitest';
import { seededRandom } from '../../../tests/unit-support/seeded-random';
import { BUNDLE_RECEIVED, BUNDLE_REQUESTED, RECORDS_STORED, mediaFigure } from './download-figures';
import { BYTES_STEP, DownloadProgressModel, figureWithinFile, type DownloadProgressRecord } from './download-progress';
import { DownloadProgressStore } from './download-progress-store';

const MiB = 1_048_576;

// One media file as it arrives: the announced length (null for none) and the sizes of its
// chunks.
interface FileArrival {
  total: number | null;
  chunks: number[];
}

// Drives the model through a whole download of the given files, as the downloader does.
function run(files: FileArrival[]) {
  const figures: number[] = [];
  const records: DownloadProgressRecord[] = [];
  const model = new DownloadProgressModel({ figure: (figure) => figures.push(figure), record: (record) => records.push(record) });
  model.milestone(BUNDLE_REQUESTED);
  model.milestone(BUNDLE_RECEIVED);
  model.milestone(RECORDS_STORED);
  for (const [index, file] of files.entries()) {
    model.startFile(index, files.length);
    let received = 0;
    for (const chunk of file.chunks) {
      received += chunk;
      model.fileBytes(received, file.total);
    }
    model.fileDone(index, files.length);
  }
  model.finish();
  return { figures, records };
}

const quarters = (total: number): FileArrival => ({ total, chunks: [total / 4, total / 4, total / 4, total / 4] });

describe('the download figures of the progress model', () => {
  it.each([
    { case: 'no media files', files: [], figures: [5, 30, 60, 100] },
    { case: 'one file of unknown length', files: [{ total: null, chunks: [10, 10, 10] }], figures: [5, 30, 60, 95, 100] },
    // 60 + 0.25 * 35 = 68.75, 0.5 * 35 = 17.5 goes up to 18, 0.75 * 35 = 26.25; the whole file gives its end figure once.
    { case: 'one file of known length in quarters', files: [quarters(400)], figures: [5, 30, 60, 69, 78, 86, 95, 100] },
    { case: 'one file in a single chunk', files: [{ total: 7, chunks: [7] }], figures: [5, 30, 60, 95, 100] },
    { case: 'a known file then an unknown one', files: [quarters(400), { total: null, chunks: [5] }], figures: [5, 30, 60, 64, 69, 73, 78, 95, 100] },
    { case: 'two known files: the second moves on from the first one\'s end', files: [quarters(4), quarters(4)], figures: [5, 30, 60, 64, 69, 73, 78, 82, 86, 91, 95, 100] },
    { case: 'a file that sends more than it announced stops at its end figure', files: [{ total: 10, chunks: [5, 10] }], figures: [5, 30, 60, 78, 95, 100] },
    { case: 'a file announced empty counts as unknown', files: [{ total: 0, chunks: [3] }], figures: [5, 30, 60, 95, 100] },
    // With many files a file's share is below one point: nothing moves within it, and the
    // first file reports 60 again as before.
    { case: 'the first of 100 small known files', files: [quarters(8), ...Array.from({ length: 99 }, () => ({ total: null, chunks: [] }))], figures: [5, 30, 60, 60] },
  ])('$case', ({ files, figures }) => {
    const seen = run(files).figures;
    expect(seen.slice(0, figures.length)).toEqual(figures);
    expect(seen.at(-1)).toBe(100);
  });

  it('without byte updates the figures are the milestones and file ends, repeats included', () => {
    const files = Array.from({ length: 70 }, () => ({ total: null, chunks: [] }));
    const { figures } = run(files);
    expect(figures).toEqual([5, 30, 60, ...files.map((_file, index) => mediaFigure(index, 70)), 100]);
  });

  it('over random downloads the figures are whole, never go down, keep every milestone and end every file at its figure', () => {
    const next = seededRandom(20_261_217);
    for (let round = 0; round < 200; round++) {
      const files: FileArrival[] = Array.from({ length: Math.floor(next() * 8) }, () => {
        const chunks = Array.from({ length: Math.floor(next() * 12) }, () => 1 + Math.floor(next() * 3 * MiB));
        const sum = chunks.reduce((a, b) => a + b, 0);
        const known = next();
        // Announced right, announced short (the file is cut), or not announced.
        const total = known < 0.6 ? sum : known < 0.8 ? Math.floor(sum * (0.5 + next())) : null;
        return { total, chunks };
      });
      const { figures, records } = run(files);
      const label = `round ${round}`;
      for (const figure of figures) expect(Number.isInteger(figure), label).toBe(true);
      expect(figures, label).toEqual([...figures].sort((a, b) => a - b));
      const shown = records.map((record) => record.figure);
      expect(shown, label).toEqual([...shown].sort((a, b) => a - b));
      for (const milestone of [5, 30, 60, 100]) expect(figures, label).toContain(milestone);
      for (const index of files.keys()) expect(figures, label).toContain(mediaFigure(index, files.length));
      expect(records.at(-1), label).toEqual({ figure: 100, state: 'done', file: null });
    }
  });
});

describe('the records of the progress model', () => {
  it('say which file of how many and its bytes, passing on byte updates that leave the figure still once per step', () => {
    const { records } = run([{ total: null, chunks: Array.from({ length: 12 }, () => BYTES_STEP / 4) }, { total: 10, chunks: [10] }]);
    const files = records.filter((record) => record.file).map((record) => [record.file!.n, record.file!.m, record.file!.receivedBytes, record.file!.totalBytes, record.figure]);
    expect(files).toEqual([
      [1, 2, 0, null, 60],
      [1, 2, BYTES_STEP, null, 60],
      [1, 2, 2 * BYTES_STEP, null, 60],
      [1, 2, 3 * BYTES_STEP, null, 60],
      // The file's end: its figure, the bytes as they came.
      [1, 2, 3 * BYTES_STEP, null, 78],
      [2, 2, 0, null, 78],
      [2, 2, 10, 10, 95],
    ]);
  });

  it('a failed download keeps its figure and says so', () => {
    const records: DownloadProgressRecord[] = [];
    const model = new DownloadProgressModel({ record: (record) => records.push(record) });
    model.milestone(BUNDLE_REQUESTED);
    model.fail();
    expect(records.at(-1)).toEqual({ figure: 5, state: 'failed', file: null });
  });

  it.each([
    [0, 2, 0, 100, 60],
    [0, 2, 50, 100, 69],
    [1, 2, 0, null, 78],
    [1, 2, 99, 100, 95],
    [0, 0, 5, 10, 78],
    [46, 70, 1, 1, 83],
  ])('file %i of %i with %i of %s bytes stands at %i', (index, count, received, total, figure) => {
    expect(figureWithinFile(index, count, received, total)).toBe(figure);
  });
});

describe('the page-wide store of download progress', () => {
  const record = (figure: number): DownloadProgressRecord => ({ figure, state: 'running', file: null });

  it('keeps one entry per course; when two downloads of a course overlap only the later one writes', () => {
    const store = new DownloadProgressStore();
    const heard: Array<number | undefined> = [];
    store.subscribe(() => heard.push(store.read('c1')?.figure));
    const first = store.begin('c1');
    first(record(30));
    const other = store.begin('c2');
    other(record(60));
    const second = store.begin('c1');
    first(record(95));
    second(record(5));
    expect(store.read('c1')).toEqual(record(5));
    expect(store.read('c2')).toEqual(record(60));
    expect(heard).toEqual([0, 30, 30, 30, 0, 5]);
  });

  it('a session end forgets every entry, and a download still running writes nothing more', () => {
    const store = new DownloadProgressStore();
    const publish = store.begin('c1');
    publish(record(60));
    store.forgetSession();
    publish(record(95));
    expect(store.read('c1')).toBeUndefined();
  });
});
