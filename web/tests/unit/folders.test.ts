import { describe, expect, it } from "vitest";
import {
  colorGroups,
  dominantHex,
  readColorsInBatches,
  sampleSize,
} from "../../src/screens/folders/dominantColor";
import {
  asFolderDisplay,
  visibleFolders,
  type FolderEntry,
} from "../../src/screens/folders/folderList";
import { editedTitle, noItemHasColor, sortedByTitle } from "../../src/screens/folders/importItems";
import { previewPageMarks } from "../../src/screens/folders/previewPager";

describe("preview page marks", () => {
  it.each([
    [1, 1, [1]],
    [2, 3, [1, 2, 3]],
    [5, 5, [1, 2, 3, 4, 5]],
    [1, 7, [1, 2, 3, "gap", 7]],
    [3, 7, [1, 2, 3, "gap", 7]],
    [4, 7, [1, "gap", 3, 4, 5, "gap", 7]],
    [5, 7, [1, "gap", 5, 6, 7]],
    [6, 7, [1, "gap", 5, 6, 7]],
    [7, 7, [1, "gap", 5, 6, 7]],
    [4, 6, [1, "gap", 4, 5, 6]],
    [3, 6, [1, 2, 3, "gap", 6]],
  ])("page %i of %i shows %j", (current, last, marks) => {
    expect(previewPageMarks(current, last)).toEqual(marks);
  });
});

const folder = (id: number, note: string | null, deleted = false): FolderEntry => [
  // Only the fields the ordering reads.
  {
    id,
    note,
    import_path: "/x",
    deleted,
    uploading_merch: false,
    uploading_teepublic: false,
  } as FolderEntry[0],
  0,
];
const ENTRIES = [
  folder(1, "beta shop"),
  folder(2, "Beta"),
  folder(3, null),
  folder(4, "Gamma"),
  folder(5, "Delta", true),
];
const ids = (entries: FolderEntry[]) => entries.map(([f]) => f.id);

describe("home folder list", () => {
  it.each([
    ["note-asc", "", false, [3, 2, 1, 4]],
    ["note-desc", "", false, [4, 1, 2, 3]],
    ["id-asc", "", false, [1, 2, 3, 4]],
    ["id-desc", "", false, [4, 3, 2, 1]],
    ["id-asc", "beta", false, [1]],
    ["id-asc", "Beta", false, [2]],
    ["id-asc", "", true, [5]],
    ["id-asc", "elt", true, [5]],
    ["id-asc", "x", true, []],
  ] as const)("%s with search %j, deleted %s, keeps %j", (display, search, deleted, expected) => {
    expect(ids(visibleFolders(ENTRIES, { display, search, deleted }))).toEqual(expected);
  });

  it.each([
    ["id-asc", "id-asc"],
    ["note-desc", "note-desc"],
    ["", "note-asc"],
    ["newest", "note-asc"],
    ["toString", "note-asc"],
  ])("a stored %j sorts as %s", (text, display) => {
    expect(asFolderDisplay(text)).toBe(display);
  });
});

describe("bulk title edit", () => {
  it.each([
    ["T", "", "Tee", "", " T Tee"],
    ["T", "Cool", "", "", "Cool T "],
    ["cat", "", "", "", " cat "],
    ["a cat a", "", "", "a", "  cat a "],
    ["cat", "My", "Tee", "xyz", "My cat Tee"],
    ["cat $&", "", "", "$&", " cat  "],
  ])(
    "%j with prefix %j, suffix %j, removing %j gives %j",
    (title, prefix, suffix, remove, expected) => {
      expect(editedTitle(title, prefix, suffix, remove)).toBe(expected);
    },
  );
});

describe("import items", () => {
  it("a folder scan is shown in title order", () => {
    const items = [
      { title: "dog", images: [] },
      { title: "cat", images: [] },
      { title: "Bird", images: [] },
    ];
    expect(sortedByTitle(items).map((i) => i.title)).toEqual(["Bird", "cat", "dog"]);
  });

  it.each([
    [[{}, {}], true],
    [[{ color: null }, {}], true],
    [[{}, { color: "" }], false],
    [[{}, { color: "#000000" }], false],
  ])("items %j lack every colour: %s", (colors, expected) => {
    expect(noItemHasColor(colors.map((c) => ({ title: "t", images: [], ...c })))).toBe(expected);
  });
});

const pixels = (...list: [number, number, number, number, number][]) =>
  list.flatMap(([r, g, b, a, n]) => Array.from({ length: n }, () => [r, g, b, a]).flat());

describe("dominant colour", () => {
  it("the largest group wins; near shades fall together and transparent pixels do not count", () => {
    const data = pixels(
      [30, 66, 159, 255, 3],
      [32, 64, 160, 255, 2],
      [255, 255, 255, 255, 4],
      [255, 0, 0, 0, 50],
    );
    const groups = colorGroups(data);
    expect(groups[0]).toEqual({ hex: "#1f419f", area: 5 / 9 });
    expect(dominantHex(groups)).toBe("#1f419f");
  });

  it("on a tie the group seen first wins, and an image without opaque pixels has no colour", () => {
    expect(dominantHex(colorGroups(pixels([0, 0, 0, 255, 2], [255, 255, 255, 255, 2])))).toBe(
      "#000000",
    );
    expect(dominantHex(colorGroups(pixels([9, 9, 9, 0, 4])))).toBeNull();
  });

  it.each([
    [100, 100, { width: 100, height: 100 }],
    [4500, 5400, { width: 230, height: 277 }],
    [64_000, 1, { width: 64_000, height: 1 }],
  ])("%i × %i is sampled at %j", (w, h, size) => {
    const got = sampleSize(w, h);
    expect(got).toEqual(size);
    expect(got.width * got.height).toBeLessThanOrEqual(64_000);
  });

  it("colours are read in batches of 100, failures keep the old colour, progress after each batch", async () => {
    const items = Array.from({ length: 250 }, (_, i) => ({
      n: i,
      color: i === 7 ? "#abcdef" : undefined,
    }));
    const started: number[] = [];
    let running = 0;
    let most = 0;
    const progress: number[] = [];
    const read = async (item: { n: number }) => {
      started.push(item.n);
      running += 1;
      most = Math.max(most, running);
      await new Promise((r) => setTimeout(r, 1));
      running -= 1;
      if (item.n === 7 || item.n === 8) throw new Error("unreadable");
      return item.n === 9 ? null : "#123456";
    };
    const out = await readColorsInBatches(items, read, (p) => progress.push(p));
    expect(most).toBe(100);
    expect(started).toEqual(items.map((i) => i.n));
    expect(progress).toEqual([40, 80, 100]);
    expect(out.slice(6, 11).map((i) => i.color)).toEqual([
      "#123456",
      "#abcdef",
      undefined,
      undefined,
      "#123456",
    ]);
  });
});
