// Runs the content server straight from its TypeScript sources: esbuild (already a
// dependency of the portal build) bundles them in memory and the bundle is imported from
// a data: URL, so nothing is written to disk and no build step is needed beforehand.
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const result = await build({
  entryPoints: [`${here}cli.ts`],
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: 'node20',
  write: false,
  logLevel: 'warning',
});
const { main } = await import(`data:text/javascript;base64,${Buffer.from(result.outputFiles[0].contents).toString('base64')}`);

const args = process.argv.slice(2);
for (const [option, file] of [['--demo-account', 'demo-account.json'], ['--second-demo-account', 'second-demo-account.json']]) {
  if (!args.some((arg) => arg === option || arg.startsWith(`${option}=`))) args.push(option, `${here}${file}`);
}
try {
  process.exitCode = await main(args);
} catch (error) {
  process.stderr.write(`content server: ${error instanceof Error ? error.message : String(error)}\n`);
  process.exitCode = 1;
}
