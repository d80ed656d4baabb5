import { defineConfig } from "vitest/config";

// Real-browser tests: headless Debian chromium driven by playwright-core. They share fixed
// ports with nothing but must not run beside the C++ process tests that use 59978, so they
// run one file at a time, after ctest.
export default defineConfig({
  test: {
    include: ["tests/browser/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
