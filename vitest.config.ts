import { defineConfig } from 'vitest/config';

export default defineConfig({
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  // The build fixes the content server's address; unit tests never reach it.
  define: { __QUILLORN_SERVER_URL__: JSON.stringify('https://content-server.invalid/documents/api') },
  test: {
    include: ['portal/**/*.test.ts', 'portal/**/*.test.tsx', 'tools/**/*.test.ts'],
    environment: 'node',
  },
});
