import { describe, expect, it } from "vitest";
import {
  enabledButtons,
  OWNER_PAGE_SIZE,
  pageCount,
  pageRows,
  SELF_PAGE_SIZE,
  typedPage,
} from "../../src/widgets/pager";

describe("data table pager", () => {
  it.each([
    [0, OWNER_PAGE_SIZE, 1],
    [25, OWNER_PAGE_SIZE, 1],
    [26, OWNER_PAGE_SIZE, 2],
    [10, SELF_PAGE_SIZE, 1],
    [11, SELF_PAGE_SIZE, 2],
    [100, SELF_PAGE_SIZE, 10],
  ])("%i rows at %i a page make %i pages", (rows, size, pages) => {
    expect(pageCount(rows, size)).toBe(pages);
  });

  it.each([
    [26, OWNER_PAGE_SIZE, 0, 25],
    [26, OWNER_PAGE_SIZE, 1, 1],
    [11, SELF_PAGE_SIZE, 0, 10],
    [11, SELF_PAGE_SIZE, 1, 1],
    [0, SELF_PAGE_SIZE, 0, 0],
  ])("%i rows at %i a page show on page index %i: %i rows", (count, size, page, shown) => {
    const rows = Array.from({ length: count }, (_, i) => i);
    expect(pageRows(rows, page, size)).toHaveLength(shown);
  });

  it.each([
    [0, 1, { first: false, previous: false, next: false, last: false }],
    [0, 2, { first: false, previous: false, next: true, last: true }],
    [1, 2, { first: true, previous: true, next: false, last: false }],
    [1, 3, { first: true, previous: true, next: true, last: true }],
  ])("page index %i of %i pages enables %j", (page, pages, expected) => {
    expect(enabledButtons(page, pages)).toEqual(expected);
  });

  it.each([
    ["2", 2, 1],
    ["1", 2, 0],
    ["3", 2, null],
    ["0", 2, null],
    ["-1", 2, null],
    ["", 2, null],
    ["1.5", 2, null],
    ["abc", 2, null],
  ])("typing %j with %i pages moves to %j", (input, pages, target) => {
    expect(typedPage(input, pages)).toBe(target);
  });
});
