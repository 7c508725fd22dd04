import { BIG_COURSE_LESSONS } from './sample-data/big-course';
import { DEFAULT_PORT } from './server';

export interface CliOptions {
  command: 'serve' | 'print-cert-path' | 'make-media' | 'hash-password' | 'help';
  port: number;
  dataDir?: string;
  mediaDir?: string;
  controls: boolean;
  quiet: boolean;
  /** Stop when standard input ends, so that a test run that dies takes its server along. */
  stopWithInput: boolean;
  /** File holding the demo account's email and password as {"email", "password"}. */
  demoAccountFile?: string;
  /** The same for the second demo account. */
  secondDemoAccountFile?: string;
  largeFiles: boolean;
  /** Lessons of the generated big course; absent without it. */
  bigCourseLessons?: number;
}

export const USAGE = `Usage: start.sh [options]

Serves the demo courses over HTTPS on 127.0.0.1 (also reachable as localhost).

Options:
  --port N              port to listen on (default ${DEFAULT_PORT}; 0 picks a free port)
  --data-dir DIR        folder for the key and certificate
                        (default $XDG_DATA_HOME/quillorn-content-server)
  --media-dir DIR       folder for the generated demo media (default DIR/media of --data-dir)
  --no-controls         do not serve the /__control test routes
  --quiet               no line per request
  --stop-with-input     stop when standard input ends (a test run that starts the server
                        and dies then takes it along)
  --large-files         also serve the "Large Files" course (/courses/large-files in the
                        app): two files of 200 and 400 MiB, for trying large downloads
  --big-course[=N]      add a generated course of N lessons (default ${BIG_COURSE_LESSONS}: 20,000
                        questions, 80,000 answers, a 14.6 MB bundle) to the first student's list
  --demo-account FILE   the demo account setting to print at start
  --second-demo-account FILE  the second demo account's setting to print at start
  --print-cert-path     make the certificate if needed, print its path and exit
  --make-media          make the demo media if needed, print their folder and exit
  --hash-password       read a password from standard input, print its stored form and exit
  --help                this text
`;

export class UsageError extends Error {}

export function parseCliOptions(args: readonly string[]): CliOptions {
  const options: CliOptions = { command: 'serve', port: DEFAULT_PORT, controls: true, quiet: false, stopWithInput: false, largeFiles: false };
  for (let index = 0; index < args.length; index++) {
    const arg = args[index]!;
    const [name, inlineValue] = arg.startsWith('--') && arg.includes('=') ? [arg.slice(0, arg.indexOf('=')), arg.slice(arg.indexOf('=') + 1)] : [arg, undefined];
    const value = (): string => {
      const next = inlineValue ?? args[++index];
      if (next === undefined || next === '') throw new UsageError(`${name} needs a value`);
      return next;
    };
    switch (name) {
      case '--port': {
        const text = value();
        if (!/^\d{1,5}$/.test(text) || Number(text) > 65535) throw new UsageError(`--port must be a number from 0 to 65535, got ${JSON.stringify(text)}`);
        options.port = Number(text);
        break;
      }
      case '--data-dir':
        options.dataDir = value();
        break;
      case '--media-dir':
        options.mediaDir = value();
        break;
      case '--demo-account':
        options.demoAccountFile = value();
        break;
      case '--second-demo-account':
        options.secondDemoAccountFile = value();
        break;
      case '--no-controls':
        options.controls = false;
        break;
      case '--quiet':
        options.quiet = true;
        break;
      case '--stop-with-input':
        options.stopWithInput = true;
        break;
      case '--large-files':
        options.largeFiles = true;
        break;
      case '--big-course': {
        const text = inlineValue ?? String(BIG_COURSE_LESSONS);
        if (!/^\d{1,6}$/.test(text) || Number(text) < 1) throw new UsageError(`--big-course takes a number of lessons from 1, got ${JSON.stringify(text)}`);
        options.bigCourseLessons = Number(text);
        break;
      }
      case '--print-cert-path':
        options.command = 'print-cert-path';
        break;
      case '--make-media':
        options.command = 'make-media';
        break;
      case '--hash-password':
        options.command = 'hash-password';
        break;
      case '--help':
      case '-h':
        options.command = 'help';
        break;
      default:
        throw new UsageError(`unknown option ${JSON.stringify(arg)}`);
    }
    if (inlineValue !== undefined && !['--port', '--data-dir', '--media-dir', '--demo-account', '--second-demo-account', '--big-course'].includes(name)) throw new UsageError(`${name} takes no value`);
  }
  return options;
}
