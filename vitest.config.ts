import { defineConfig } from 'vitest/config';

export default defineConfig({
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  test: {
    include: ['portal/**/*.test.ts', 'portal/**/*.test.tsx', 'tools/**/*.test.ts'],
    environment: 'node',
  },
});
