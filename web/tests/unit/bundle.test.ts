// The built interface, built here in memory from the real config: what the page loads at start
// and on each area's first visit, and the size of every chunk.
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { build, type Rollup } from "vite";
import { present } from "../present";

// Vite warns about a chunk above 500 kB (counted in units of 1000 bytes) unless told otherwise.
const DEFAULT_CHUNK_WARNING_BYTES = 500 * 1000;

async function builtChunks(): Promise<Rollup.OutputChunk[]> {
  // As `vite build` runs it: the test runner's own NODE_ENV would select React's development build.
  const runnerEnv = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  const result = await build({
    configFile: fileURLToPath(new URL("../../vite.config.ts", import.meta.url)),
    logLevel: "silent",
    build: { write: false, emptyOutDir: false },
  }).finally(() => {
    process.env.NODE_ENV = runnerEnv;
  });
  const output = (Array.isArray(result) ? result[0] : result) as Rollup.RollupOutput;
  return output.output.filter((file): file is Rollup.OutputChunk => file.type === "chunk");
}

/** The modules that arrive with `start`: the chunk itself and every chunk it imports statically. */
function modulesLoadedWith(
  start: Rollup.OutputChunk,
  chunks: Map<string, Rollup.OutputChunk>,
): string[] {
  const seen = new Set<string>();
  const visit = (fileName: string) => {
    if (seen.has(fileName)) return;
    seen.add(fileName);
    chunks.get(fileName)?.imports.forEach(visit);
  };
  visit(start.fileName);
  return [...seen].flatMap((fileName) => chunks.get(fileName)?.moduleIds ?? []);
}

const isCanvasLibrary = (id: string) => id.includes("/node_modules/fabric/");

describe("the built interface", () => {
  it("starts with the frame alone, fetches the canvas library apart, and keeps every chunk small", async () => {
    const chunks = await builtChunks();
    const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
    const entry = present(
      chunks.find((chunk) => chunk.isEntry),
      "the entry chunk",
    );

    const atStart = modulesLoadedWith(entry, byName);
    expect(atStart.filter((id) => id.includes("/src/screens/"))).toEqual([]);
    expect(atStart.filter(isCanvasLibrary)).toEqual([]);
    // Opening an area, the mockup template list included, does not bring the canvas library.
    const areas = entry.dynamicImports.map((fileName) => present(byName.get(fileName), fileName));
    expect(areas.length).toBeGreaterThanOrEqual(7);
    for (const area of areas)
      expect(modulesLoadedWith(area, byName).filter(isCanvasLibrary)).toEqual([]);
    expect(chunks.some((chunk) => chunk.moduleIds.some(isCanvasLibrary))).toBe(true);

    const large = chunks.filter(
      (chunk) => Buffer.byteLength(chunk.code) > DEFAULT_CHUNK_WARNING_BYTES,
    );
    expect(large.map((chunk) => chunk.fileName)).toEqual([]);
  }, 120_000);
});
