import { describe, expect, it } from "vitest";
import type { MetadataRow } from "../../src/screens/folders/detail/model";
import { chunk } from "../../src/screens/folders/detail/FolderDetailScreen";
import { textsOfAnswer } from "../../src/screens/folders/detail/listings";
import { LISTINGS } from "../../src/listings/listings";
import {
  applyToolbar,
  filterRows,
  INITIAL_TOOLBAR,
  searchRows,
  sortRows,
  type SearchField,
  type SortField,
  type StatusFilter,
} from "../../src/screens/folders/detail/toolbar";

const row = (
  id: number,
  name: string,
  metadata: Record<string, string>,
  flags: Partial<MetadataRow> = {},
): MetadataRow => ({
  id,
  name,
  link: `/d/${id}.png`,
  designColor: null,
  metadata: { id: 0, ...metadata },
  ...flags,
});

// A Redbubble-view fixture: rows carry only redbubble_uploaded and no brand.
const RB = [
  row(
    1,
    "Cat Shirt",
    { title: "b cat", description: "Sunny day", tags: "x" },
    { redbubble_uploaded: true },
  ),
  row(2, "dog", { title: "A dog", description: "rainy", tags: "y" }, { redbubble_uploaded: false }),
  row(3, "Bird", { title: "a bird", description: "SUNNY", tags: "z" }),
];
const ids = (rows: MetadataRow[]) => rows.map((r) => r.id);

describe("toolbar search", () => {
  it.each<[SearchField, string, number[]]>([
    ["design_name", "", [1, 2, 3]],
    ["design_name", "CAT", [1]],
    ["merch_title", "dog", [2]],
    ["tiktokshop_title", "B", [1, 3]],
    ["merch_description", "sunny", [1, 3]],
    ["teepublic_description", "rain", [2]],
    ["merch_brand", "a", []],
  ])("%s containing %j keeps %j", (field, text, expected) => {
    expect(ids(searchRows(RB, field, text))).toEqual(expected);
  });
});

describe("toolbar status filter", () => {
  it.each<[StatusFilter, number[]]>([
    ["all", [1, 2, 3]],
    ["redbubble_uploaded", [1]],
    ["redbubble_not_upload", [2, 3]],
    ["teepublic_uploaded", []],
    ["teepublic_not_upload", [1, 2, 3]],
    ["tiktok_not_upload", [1, 2, 3]],
  ])("%s keeps %j", (status, expected) => {
    expect(ids(filterRows(RB, status))).toEqual(expected);
  });
});

describe("toolbar sort", () => {
  const withMissing = [
    ...RB,
    { ...row(4, "Ant", {}), metadata: { id: 0 } },
    row(5, "ant", { title: "A dog" }),
  ];
  it.each<[SortField, "asc" | "desc", number[]]>([
    ["id", "desc", [5, 4, 3, 2, 1]],
    ["id", "asc", [1, 2, 3, 4, 5]],
    // Code-unit order: upper case before lower case.
    ["design_name", "asc", [4, 3, 1, 5, 2]],
    // Equal titles keep their order; a missing title sorts after every other.
    ["merch_title", "asc", [2, 5, 3, 1, 4]],
    ["teepublic_title", "desc", [4, 1, 3, 2, 5]],
  ])("%s %s gives %j", (field, direction, expected) => {
    expect(ids(sortRows(withMissing, field, direction))).toEqual(expected);
  });

  it("searches, then filters, then sorts", () => {
    const t = {
      ...INITIAL_TOOLBAR,
      searchField: "design_name" as const,
      searchText: "i",
      status: "redbubble_not_upload" as const,
    };
    expect(ids(applyToolbar(RB, t))).toEqual([3]);
    expect(ids(applyToolbar(RB, INITIAL_TOOLBAR))).toEqual([3, 2, 1]);
  });
});

describe("watermark groups", () => {
  it.each([
    [[], []],
    [[1, 2, 3], [[1, 2, 3]]],
    [
      [1, 2, 3, 4, 5, 6, 7],
      [[1, 2, 3], [4, 5, 6], [7]],
    ],
  ])("%j in groups of 3 is %j", (items, groups) => {
    expect(chunk(items, 3)).toEqual(groups);
  });
});

describe("a card's texts from an AI answer", () => {
  it.each([
    [
      LISTINGS.merch,
      { title: "T", bullet_1: "", bullet_2: "", section: "", brand: "" },
      { title: "T" },
    ],
    [
      LISTINGS.merch,
      { title: "T", bullet_1: "1", bullet_2: "2", section: "S", brand: "B" },
      { title: "T", bullet1: "1", bullet2: "2", description: "S", brand: "B" },
    ],
    [
      LISTINGS.teepublic,
      { title: "", description: "D", main_tag: "", supporting_tags: [] },
      { description: "D" },
    ],
    [
      LISTINGS.redbubble,
      { title: "T", description: "", tags: ["a", "b"] },
      { title: "T", tags: "a,b" },
    ],
    [LISTINGS.tiktokshop, { title: "T", brand: null }, { title: "T" }],
  ])("%# gives only the texts the answer holds", (kind, answer, texts) => {
    expect(textsOfAnswer(kind, answer)).toEqual(texts);
  });
});
