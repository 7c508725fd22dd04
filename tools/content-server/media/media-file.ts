import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { thumbnails } from '../sample-data';
import { contentTypeOf, DEMO_MEDIA_PATHS, MEDIA_PREFIX } from './demo-media';

// Finds the file behind a path under /uploads/. Only names the server itself declares are
// served (the covers and the generated media), so no path from a request ever reaches the
// file system unchecked.

export interface MediaFile {
  contentType: string;
  bytes: Buffer;
}

export type MediaLookup = { kind: 'found'; file: MediaFile } | { kind: 'missing' };

const THUMBNAILS = 'thumbnails/';

/** Whether the generated media are needed to answer this path (the covers are not generated). */
export function isGeneratedMediaPath(name: string): boolean {
  return DEMO_MEDIA_PATHS.has(name);
}

/**
 * @param name the decoded path after "/uploads/"
 * @param mediaDir the folder holding the generated media, once they are ready
 */
export async function findMediaFile(name: string, mediaDir: string): Promise<MediaLookup> {
  if (name.startsWith(THUMBNAILS)) {
    const svg = thumbnails.get(name.slice(THUMBNAILS.length));
    return svg === undefined ? { kind: 'missing' } : { kind: 'found', file: { contentType: 'image/svg+xml', bytes: Buffer.from(svg, 'utf8') } };
  }
  if (!DEMO_MEDIA_PATHS.has(name)) return { kind: 'missing' };
  return { kind: 'found', file: { contentType: contentTypeOf(name), bytes: await readFile(join(mediaDir, name)) } };
}

/** Every path the server answers under /uploads/, with its type; tests pick files from it. */
export function listMediaPaths(): Array<{ path: string; contentType: string }> {
  const covers = [...thumbnails.keys()].map((name) => ({ path: `${MEDIA_PREFIX}${THUMBNAILS}${name}`, contentType: 'image/svg+xml' }));
  const generated = [...DEMO_MEDIA_PATHS].map((name) => ({ path: MEDIA_PREFIX + name, contentType: contentTypeOf(name) }));
  return [...covers, ...generated];
}
