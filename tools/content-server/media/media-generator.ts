import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { closeSync, mkdirSync, openSync, readdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { withFileLock } from '../file-lock';
import { DEMO_MEDIA, type MediaRecipe, type ToolRun } from './demo-media';

// Makes the demo media once and keeps it. A folder counts as ready when its manifest names
// the current recipes and every file is there; otherwise it is made again from scratch in a
// temporary folder that replaces it in one rename, so a killed start never leaves half a set.
// Several servers may share one folder (parallel test files): the making runs under a lock.

const MANIFEST = 'manifest.json';
// The holder touches the lock while it works; a lock left untouched this long belongs to a
// maker that was killed (a test worker torn down mid-way) and is taken over.
const MEDIA_LOCK = { waitMs: 5 * 60_000, staleMs: 15_000, pollMs: 100, heartbeatMs: 2_000 };
/** The machines this runs on have two cores shared with other work. */
const PARALLEL_RUNS = 2;

export interface DemoMedia {
  dir: string;
  /** True when this call made the files. */
  created: boolean;
  /** Time spent making them (0 when reused). */
  elapsedMs: number;
}

/** Changes whenever a recipe changes, so an old folder is made again. */
export function recipesVersion(recipes: readonly MediaRecipe[] = DEMO_MEDIA): string {
  return createHash('sha256').update(JSON.stringify(recipes)).digest('hex').slice(0, 16);
}

function isReady(dir: string, version: string, recipes: readonly MediaRecipe[]): boolean {
  try {
    const manifest = JSON.parse(readFileSync(join(dir, MANIFEST), 'utf8')) as { version?: unknown };
    if (manifest.version !== version) return false;
    return recipes.every((recipe) => recipe.outputs.every((output) => statSync(join(dir, output)).size > 0));
  } catch {
    return false;
  }
}

function run(tool: ToolRun, cwd: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const stdout = tool.stdoutTo ? openSync(join(cwd, tool.stdoutTo), 'w') : 'ignore';
    const child = spawn(tool.program, tool.args, { cwd, stdio: ['ignore', stdout, 'pipe'] });
    let errors = '';
    child.stderr!.on('data', (chunk: Buffer) => (errors += chunk.toString('utf8')));
    child.on('error', (error: NodeJS.ErrnoException) => {
      if (typeof stdout === 'number') closeSync(stdout);
      reject(
        error.code === 'ENOENT'
          ? new Error(`${tool.program} is missing; the demo media are made with it (run scripts/install-deps.sh)`)
          : error,
      );
    });
    child.on('close', (code) => {
      if (typeof stdout === 'number') closeSync(stdout);
      if (code === 0) resolve();
      else reject(new Error(`${tool.program} ${tool.args.join(' ')} failed with status ${code}: ${errors.trim()}`));
    });
  });
}

async function make(recipe: MediaRecipe, dir: string): Promise<void> {
  for (const output of recipe.outputs) mkdirSync(dirname(join(dir, output)), { recursive: true });
  for (const [name, text] of Object.entries(recipe.sources ?? {})) writeFileSync(join(dir, name), text);
  for (const tool of recipe.runs) await run(tool, dir);
  // Intermediate files (the spoken WAV, the troff source) are not served.
  for (const name of Object.keys(recipe.sources ?? {})) rmSync(join(dir, name), { force: true });
  for (const tool of recipe.runs) if (tool.program === 'espeak-ng') rmSync(join(dir, tool.args[tool.args.indexOf('-w') + 1]!), { force: true });
  for (const output of recipe.outputs) {
    if (statSync(join(dir, output)).size === 0) throw new Error(`making ${output} left an empty file`);
  }
}

async function makeAll(recipes: readonly MediaRecipe[], dir: string): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < recipes.length) await make(recipes[next++]!, dir);
  };
  await Promise.all(Array.from({ length: Math.min(PARALLEL_RUNS, recipes.length) }, worker));
}

/** Temporary folders of makers that were killed; only called while holding the lock. */
function removeAbandoned(dir: string): void {
  const prefix = `${basename(dir)}.making-`;
  for (const name of readdirSync(dirname(dir))) if (name.startsWith(prefix)) rmSync(join(dirname(dir), name), { recursive: true, force: true });
}

/** Ensures `dir` holds the current demo media, making them when needed. */
export async function ensureDemoMedia(dir: string, recipes: readonly MediaRecipe[] = DEMO_MEDIA): Promise<DemoMedia> {
  const version = recipesVersion(recipes);
  if (isReady(dir, version, recipes)) return { dir, created: false, elapsedMs: 0 };
  mkdirSync(dirname(dir), { recursive: true, mode: 0o700 });
  return withFileLock(`${dir}.lock`, { ...MEDIA_LOCK, what: `${dir}.lock` }, async () => {
    if (isReady(dir, version, recipes)) return { dir, created: false, elapsedMs: 0 };
    const started = performance.now();
    removeAbandoned(dir);
    const temporary = `${dir}.making-${process.pid}`;
    mkdirSync(temporary, { recursive: true });
    try {
      await makeAll(recipes, temporary);
      writeFileSync(join(temporary, MANIFEST), JSON.stringify({ version, files: recipes.flatMap((recipe) => recipe.outputs) }, null, 2));
      rmSync(dir, { recursive: true, force: true });
      renameSync(temporary, dir);
    } catch (error) {
      rmSync(temporary, { recursive: true, force: true });
      throw error;
    }
    return { dir, created: true, elapsedMs: Math.round(performance.now() - started) };
  });
}
