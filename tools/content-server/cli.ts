import { ensureCertificate } from './certificate-store';
import { parseCliOptions, USAGE, UsageError } from './cli-options';
import { defaultDataDir } from './data-dir';
import { demoAccountMatches, loadDemoAccount } from './demo-account';
import { join } from 'node:path';
import { ensureDemoMedia } from './media/media-generator';
import { hashPassword } from './password-hash';
import { startContentServer } from './server';

async function readStandardInput(): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of process.stdin) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString('utf8').replace(/\r?\n$/, '');
}

export async function main(args: readonly string[]): Promise<number> {
  let options;
  try {
    options = parseCliOptions(args);
  } catch (error) {
    if (!(error instanceof UsageError)) throw error;
    process.stderr.write(`${error.message}\n\n${USAGE}`);
    return 2;
  }

  switch (options.command) {
    case 'help':
      process.stdout.write(USAGE);
      return 0;
    case 'hash-password':
      process.stdout.write(`${await hashPassword(await readStandardInput())}\n`);
      return 0;
    case 'print-cert-path':
      process.stdout.write(`${(await ensureCertificate(options.dataDir ?? defaultDataDir())).certPath}\n`);
      return 0;
    case 'make-media': {
      const media = await ensureDemoMedia(options.mediaDir ?? join(options.dataDir ?? defaultDataDir(), 'media'));
      process.stdout.write(`${media.dir}${media.created ? `   (made in ${(media.elapsedMs / 1000).toFixed(1)} s)` : ''}\n`);
      return 0;
    }
    case 'serve':
      break;
  }

  const demo = options.demoAccountFile ? loadDemoAccount(options.demoAccountFile) : undefined;
  const second = options.secondDemoAccountFile ? loadDemoAccount(options.secondDemoAccountFile) : undefined;
  const server = await startContentServer({
    port: options.port,
    ...(options.dataDir ? { dataDir: options.dataDir } : {}),
    ...(options.mediaDir ? { mediaDir: options.mediaDir } : {}),
    controls: options.controls,
    largeFiles: options.largeFiles,
    ...(options.bigCourseLessons === undefined ? {} : { bigCourseLessons: options.bigCourseLessons }),
    ...(options.quiet ? {} : { log: (line: string) => process.stdout.write(`${line}\n`) }),
  });

  // Stable "name  value" lines, so scripts can pick out the port and the certificate.
  const lines = [
    'Quillorn content server is running.',
    `  base-url      ${server.baseUrl}`,
    `  port          ${server.port}`,
    `  certificate   ${server.certPath}${server.certificateCreated ? '   (new: restart the desktop app to trust it)' : ''}`,
  ];
  if (demo) {
    lines.push(`  demo-email    ${demo.email}`, `  demo-password ${demo.password}`);
    if (!(await demoAccountMatches(demo))) lines.push(`  warning: ${options.demoAccountFile} does not match the stored demo account; that sign-in will be refused`);
  }
  if (second) {
    lines.push(`  second-email  ${second.email}`, `  second-password ${second.password}`);
    if (!(await demoAccountMatches(second))) lines.push(`  warning: ${options.secondDemoAccountFile} does not match the stored account; that sign-in will be refused`);
  }
  // The media are made at the first start (about half a minute on a busy machine) and reused
  // later; the server answers other requests meanwhile, but "ready" means ready.
  try {
    const media = await server.media;
    lines.push(`  media         ${media.dir}${media.created ? `   (made in ${(media.elapsedMs / 1000).toFixed(1)} s)` : ''}`);
  } catch (error) {
    lines.push(`  warning: the demo media could not be made: ${(error as Error).message}`);
  }
  if (options.controls) lines.push(`  controls      ${server.origin}/__control/state  (uploads: ${server.origin}/__control/uploads)`);
  lines.push('Press Ctrl+C to stop.');
  process.stdout.write(lines.join('\n') + '\n');

  await new Promise<void>((resolve) => {
    const onSignal = () => resolve();
    process.once('SIGINT', onSignal);
    process.once('SIGTERM', onSignal);
    if (options.stopWithInput) {
      process.stdin.once('end', onSignal);
      process.stdin.once('error', onSignal);
      process.stdin.resume();
    }
  });
  // Input still open would keep this process alive after the server stopped.
  if (options.stopWithInput) process.stdin.destroy();
  await server.stop();
  return 0;
}
