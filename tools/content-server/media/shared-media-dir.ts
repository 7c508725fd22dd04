import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { recipesVersion } from './media-generator';

/**
 * A media folder that test servers share across test files and runs, so the media are made
 * once per machine rather than once per server. Named after the recipes, so branches with
 * different recipes do not overwrite each other's files.
 */
export function sharedMediaDir(): string {
  return join(tmpdir(), `quillorn-demo-media-${recipesVersion()}`);
}
