import type { MediaFile } from './media-file';

// Files of a few hundred MiB of filler bytes, made in memory on first request and kept (the
// server is a test tool on a machine with room to spare). Only these sizes exist, so a request
// can never make the server allocate an amount of its own choosing.
export const LARGE_FILE_SIZES_MIB = [200, 400] as const;

const MIB = 1024 * 1024;
const PATTERN = /^large\/([1-9]\d*)MiB\.webm$/;
const made = new Map<number, Buffer>();

export function largeFilePath(sizeMiB: number): string {
  return `large/${sizeMiB}MiB.webm`;
}

/** The file behind a path after "/uploads/", or undefined when it names no large file. */
export function largeFile(name: string): MediaFile | undefined {
  const size = Number(PATTERN.exec(name)?.[1]);
  if (!(LARGE_FILE_SIZES_MIB as readonly number[]).includes(size)) return undefined;
  let bytes = made.get(size);
  if (!bytes) {
    // A repeating, non-zero pattern, so no layer on the way can pass the file on as a hole.
    bytes = Buffer.alloc(size * MIB, 'quillorn large file ');
    made.set(size, bytes);
  }
  return { contentType: 'video/webm', bytes };
}
