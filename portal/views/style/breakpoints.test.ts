import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// The portal's layout changes at exactly three viewport widths, plus the print rule.
// A view that adds a fourth width (or a max-width query that shifts one by a pixel)
// would make the layouts disagree about where "narrow" ends.
const ALLOWED_MEDIA = new Set(['(min-width: 640px)', '(min-width: 768px)', '(min-width: 1024px)', 'print']);

const portalDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function stylesheets(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return stylesheets(full);
    return entry.name.endsWith('.css') ? [full] : [];
  });
}

describe('stylesheets', () => {
  const files = stylesheets(portalDir);

  it('are found', () => {
    expect(files.map((file) => path.basename(file))).toEqual(expect.arrayContaining(['tokens.css', 'base.css']));
  });

  it('use only the three breakpoints and the print rule', () => {
    const used = files.flatMap((file) =>
      [...readFileSync(file, 'utf8').matchAll(/@media\s+([^{]+)\{/g)].map((match) => ({
        file: path.relative(portalDir, file),
        query: match[1]!.trim().replace(/\s+/g, ' '),
      })),
    );
    expect(used.filter(({ query }) => !ALLOWED_MEDIA.has(query))).toEqual([]);
  });
});
