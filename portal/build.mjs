// Builds the portal into dist/: the content-hashed bundle and stylesheet under assets/,
// the host document that names them, the web app manifest and the two icons.
// The shell's catalogue is made from exactly this folder, so nothing else may land in it.
import { build } from 'esbuild';
import { cp, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const portalDir = path.dirname(fileURLToPath(import.meta.url));
const repoDir = path.dirname(portalDir);
const outArg = process.argv.indexOf('--out');
const distDir = path.resolve(outArg > 0 ? process.argv[outArg + 1] : path.join(repoDir, 'dist'));

const DEFAULT_SERVER_URL = 'https://localhost:8443/documents/api';
const serverUrl = process.env.QUILLORN_SERVER_URL || DEFAULT_SERVER_URL;

function checkServerUrl(text) {
  let url;
  try {
    url = new URL(text);
  } catch {
    throw new Error(`QUILLORN_SERVER_URL is not a URL: ${text}`);
  }
  // The session token travels with every request: it must never cross the network in clear text.
  if (url.protocol !== 'https:') throw new Error(`QUILLORN_SERVER_URL must be an https:// URL, got ${text}`);
  return text.replace(/\/+$/, '');
}

const APP_TITLE = 'Redazed Ezoreviv Odi';

function hostDocument(scriptPath, stylePath) {
  return `<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <link rel="icon" type="image/png" href="/icons/icon-192.png" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <meta name="theme-color" content="#2563eb" />
    <link rel="manifest" href="/manifest.json" />
    <title>${APP_TITLE}</title>
    <script type="module" crossorigin src="${scriptPath}"></script>
    <link rel="stylesheet" crossorigin href="${stylePath}">
  </head>
  <body>
    <div id="root"></div>
  </body>
</html>
`;
}

// Member order is part of the format: keep it as written.
const manifest = {
  name: APP_TITLE,
  short_name: 'RavodOzuvera',
  description: 'Study anytime, anywhere — even without internet.',
  theme_color: '#2563eb',
  background_color: '#ffffff',
  display: 'standalone',
  start_url: '/',
  icons: [
    { src: '/icons/icon-192.png', sizes: '192x192', type: 'image/png' },
    { src: '/icons/icon-512.png', sizes: '512x512', type: 'image/png' },
  ],
};

async function main() {
  const baseUrl = checkServerUrl(serverUrl);
  await rm(distDir, { recursive: true, force: true });
  await mkdir(path.join(distDir, 'assets'), { recursive: true });

  const shared = {
    outdir: path.join(distDir, 'assets'),
    entryNames: '[name]-[hash]',
    assetNames: '[name]-[hash]',
    bundle: true,
    target: ['es2022', 'chrome110', 'safari16'],
    minify: true,
    sourcemap: false,
    legalComments: 'none',
    // Texts keep their own characters ("…", "✓") instead of six-byte escapes. Module
    // scripts are always read as UTF-8, and the host document declares UTF-8 for the stylesheet.
    charset: 'utf8',
    jsx: 'automatic',
    jsxImportSource: 'preact',
    define: { __QUILLORN_SERVER_URL__: JSON.stringify(baseUrl) },
    metafile: true,
    logLevel: 'warning',
  };
  const outputsOf = (built) => Object.keys(built.metafile.outputs).map((file) => '/' + path.relative(distDir, path.resolve(file)).split(path.sep).join('/'));

  // The media pieces worker first, so that the page's bundle can name its script.
  const worker = await build({
    ...shared,
    entryPoints: { 'media-piece-worker': path.join(portalDir, 'media-piece-worker.ts') },
    // A classic worker script: every engine the portal runs on can start one.
    format: 'iife',
  });
  const workerOutputs = outputsOf(worker);
  if (workerOutputs.length !== 1) throw new Error(`the worker must yield one script, got ${workerOutputs.join(', ')}`);
  const workerScript = workerOutputs[0];

  const result = await build({
    ...shared,
    entryPoints: { index: path.join(portalDir, 'main.tsx') },
    format: 'esm',
    define: { __QUILLORN_SERVER_URL__: JSON.stringify(baseUrl), __MEDIA_PIECE_WORKER_URL__: JSON.stringify(workerScript) },
  });

  const outputs = outputsOf(result);
  const script = outputs.find((file) => file.endsWith('.js'));
  const style = outputs.find((file) => file.endsWith('.css'));
  if (!script || !style) throw new Error(`the bundle must yield one script and one stylesheet, got ${outputs.join(', ')}`);
  if (outputs.length !== 2) throw new Error(`unexpected extra build outputs: ${outputs.join(', ')}`);

  await writeFile(path.join(distDir, 'index.html'), hostDocument(script, style));
  await writeFile(path.join(distDir, 'manifest.json'), JSON.stringify(manifest, null, 2) + '\n');
  await mkdir(path.join(distDir, 'icons'), { recursive: true });
  for (const size of [192, 512]) {
    await cp(path.join(portalDir, 'icons', `icon-${size}.png`), path.join(distDir, 'icons', `icon-${size}.png`));
  }
  const bundleBytes = (await readFile(path.join(distDir, script))).length;
  const workerBytes = (await readFile(path.join(distDir, workerScript))).length;
  console.log(`portal: ${script} (${bundleBytes} bytes), ${workerScript} (${workerBytes} bytes), ${style}, server ${baseUrl}`);
}

main().catch((error) => {
  console.error(`portal build failed: ${error.message}`);
  process.exit(1);
});
