import type { SampleCourse } from '../wire-types';
import { LARGE_FILE_SIZES_MIB, largeFilePath } from '../media/large-files';

// Served only with --large-files: one lesson naming a file of each size, to see what caching
// files of hundreds of MiB costs the app (memory while they stream in, disk once held). Every
// account then lists it last.
export const largeFiles: SampleCourse = {
  course: {
    id: 'large-files',
    title: 'Large Files',
    description: `Two files of ${LARGE_FILE_SIZES_MIB.join(' and ')} MiB, for trying downloads of large media.`,
    grade: '5',
    subject: 'Media',
    updatedAt: '2026-12-17T08:00:00.000Z',
  },
  lessons: [
    {
      id: 'large-files-1',
      courseId: 'large-files',
      order: 1,
      title: 'Large Files',
      content: 'This lesson names two large files. Their bytes are filler: they are for measuring downloads, not for playing.',
      mediaUrls: LARGE_FILE_SIZES_MIB.map((size) => `/uploads/${largeFilePath(size)}`),
    },
  ],
  questions: [],
};
