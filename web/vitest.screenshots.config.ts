import { defineConfig } from "vitest/config";

// Screenshots of the main screens for a look by eye (tests/screenshots); not part of the suites.
export default defineConfig({
  test: {
    include: ["tests/screenshots/**/*.shot.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
