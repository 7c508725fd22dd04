import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, unlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { MediaRecipe } from '../media/demo-media';
import { ensureDemoMedia } from '../media/media-generator';

// Small recipes with the real tools, so the making, reusing and remaking run as they do at a
// first start without waiting for the whole demo set.
function note(name: string, text: string): MediaRecipe {
  return { outputs: [name], sources: { [`${name}.ms`]: `.PP\n${text}\n` }, runs: [{ program: 'groff', args: ['-ms', '-Tpdf', `${name}.ms`], stdoutTo: name }] };
}

describe('demo media making', { timeout: 60_000 }, () => {
  let root = '';
  let dir = '';
  beforeEach(() => {
    root = mkdtempSync(join(tmpdir(), 'content-media-'));
    dir = join(root, 'media');
  });
  afterEach(() => rmSync(root, { recursive: true, force: true }));

  it('makes the files once, reuses them, and makes them again when a recipe changes or a file is gone', async () => {
    const recipes = [note('a.pdf', 'First note.'), note('sub/b.pdf', 'Second note.')];
    const made = await ensureDemoMedia(dir, recipes);
    expect(made.created).toBe(true);
    expect(readFileSync(join(dir, 'sub/b.pdf')).subarray(0, 5).toString()).toBe('%PDF-');
    expect(existsSync(join(dir, 'a.pdf.ms'))).toBe(false);
    const firstTime = statSync(join(dir, 'a.pdf')).mtimeMs;

    expect(await ensureDemoMedia(dir, recipes)).toEqual({ dir, created: false, elapsedMs: 0 });
    expect(statSync(join(dir, 'a.pdf')).mtimeMs).toBe(firstTime);

    expect((await ensureDemoMedia(dir, [note('a.pdf', 'Changed note.'), recipes[1]!])).created).toBe(true);
    unlinkSync(join(dir, 'sub/b.pdf'));
    expect((await ensureDemoMedia(dir, recipes)).created).toBe(true);
    expect(existsSync(join(dir, 'sub/b.pdf'))).toBe(true);
  });

  it('leaves the old set in place and no half-made folder when a run fails', async () => {
    await ensureDemoMedia(dir, [note('a.pdf', 'Kept.')]);
    const broken: MediaRecipe = { outputs: ['c.pdf'], runs: [{ program: 'groff', args: ['-Tno-such-device'], stdoutTo: 'c.pdf' }] };
    await expect(ensureDemoMedia(dir, [note('a.pdf', 'Kept.'), broken])).rejects.toThrow(/groff .* failed with status/);
    expect(readdirSync(root).sort()).toEqual(['media']);
    expect(existsSync(join(dir, 'a.pdf'))).toBe(true);
  });

  it('takes over from a maker that was killed: its lock and its half-made folder', async () => {
    writeFileSync(`${dir}.lock`, '');
    const longAgo = new Date(Date.now() - 60_000);
    utimesSync(`${dir}.lock`, longAgo, longAgo);
    mkdirSync(`${dir}.making-999999/sub`, { recursive: true });
    expect((await ensureDemoMedia(dir, [note('a.pdf', 'After a crash.')])).created).toBe(true);
    expect(readdirSync(root).sort()).toEqual(['media']);
  });

  it('makes the set once when two servers start on the same folder at once', async () => {
    const recipes = [note('a.pdf', 'Shared.')];
    const results = await Promise.all([ensureDemoMedia(dir, recipes), ensureDemoMedia(dir, recipes)]);
    expect(results.filter((result) => result.created)).toHaveLength(1);
    expect(readdirSync(root).sort()).toEqual(['media']);
  });
});
