// Runs one benchmark module with a WebKitWebDriver of its own on a free port.
// usage: node scripts/bench/run-with-driver.mjs MODULE [ARG...]
import { resolve } from 'node:path';
import { startWebDriver } from '../../tests/app/webdriver-process.mjs';

const { driver, url } = await startWebDriver();
process.env.QUILLORN_WEBDRIVER_URL = url;
const [module, ...rest] = process.argv.slice(2);
process.argv = [process.argv[0], module, ...rest];
try {
  await import(resolve(module));
} finally {
  driver.kill();
}
