// The page's folders form one stack (docs/architecture.md): a file may import from its own layer
// and from the layers below it, never from a layer above. This reads every import under src/,
// dynamic ones included, and names each that climbs.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";
import { describe, expect, it } from "vitest";

const SRC = fileURLToPath(new URL("../../src", import.meta.url));

/** Bottom up; "" holds the files directly in src/. */
const LAYERS = ["platform", "state", "listings", "widgets", "screens", "frame", ""];

/** The layer of a path under src/ (its first folder), or -1 for a folder in no layer. */
function layerOf(pathInSrc: string): number {
  const parts = pathInSrc.split(sep);
  return LAYERS.indexOf(parts.length === 1 ? "" : (parts[0] ?? ""));
}

const layerName = (index: number) => LAYERS[index] || "src/";

/** What is wrong with one import of `file` (both paths relative to src/), or null if nothing. */
function climb(file: string, specifier: string): string | null {
  // Packages stand outside the stack; a stylesheet carries no code, so any layer may take one.
  if (!specifier.startsWith(".") || specifier.endsWith(".css")) return null;
  const from = layerOf(file);
  const path = resolve(SRC, dirname(file), specifier);
  // A folder is imported through its index file.
  const isFolder = statSync(path, { throwIfNoEntry: false })?.isDirectory() ?? false;
  const target = relative(SRC, isFolder ? join(path, "index.ts") : path);
  if (target.startsWith("..")) return `${specifier} leaves src/`;
  const to = layerOf(target);
  if (to === -1) return `${specifier} is in no layer`;
  if (to > from) return `${specifier} climbs from ${layerName(from)} to ${layerName(to)}`;
  return null;
}

function sourceFiles(): string[] {
  return readdirSync(SRC, { recursive: true, encoding: "utf8" })
    .filter((name) => /\.tsx?$/.test(name))
    .sort();
}

/** Every import of the file that breaks the stack, as "file:line: what". */
function climbsIn(file: string): string[] {
  const text = readFileSync(join(SRC, file), "utf8");
  const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest);
  return ts.preProcessFile(text, true, true).importedFiles.flatMap((imported) => {
    const problem = climb(file, imported.fileName);
    if (problem === null) return [];
    const line = source.getLineAndCharacterOfPosition(imported.pos).line + 1;
    return [`src/${file}:${line}: ${problem}`];
  });
}

describe("the page's layers", () => {
  it("puts every file in a layer and never imports from a layer above", () => {
    const files = sourceFiles();
    expect(files.length).toBeGreaterThan(50);
    expect(files.filter((file) => layerOf(file) === -1)).toEqual([]);
    expect(files.flatMap(climbsIn)).toEqual([]);
  });

  it.each([
    ["state/failures.ts", "../frame/App", "../frame/App climbs from state to frame"],
    ["widgets/Button.tsx", "../screens/folders/texts", "climbs from widgets to screens"],
    ["listings/listings.ts", "../widgets/texts", "climbs from listings to widgets"],
    ["screens/folders/Notice.tsx", "../../main", "climbs from screens to src/"],
    ["platform/index.ts", "../../tests/present", "leaves src/"],
    ["screens/folders/HomeScreen.tsx", "../../widgets/icons", null],
    ["state/useCommand.ts", "../platform", null],
    ["frame/routes.tsx", "../screens/tools/screens", null],
    ["widgets/Modal.tsx", "react", null],
    ["frame/start.tsx", "../styles.css", null],
  ])("judges %s importing %s", (file, specifier, expected) => {
    const problem = climb(file.split("/").join(sep), specifier);
    if (expected === null) expect(problem).toBeNull();
    else expect(problem).toContain(expected);
  });
});
