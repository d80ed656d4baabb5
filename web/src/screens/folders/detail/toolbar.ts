// The metadata toolbar's three steps over the rows as built: search, status filter, sort.
import type { MetadataRow } from "./model";

export type SortField =
  "id" | "design_name" | "merch_title" | "teepublic_title" | "redbubble_title" | "tiktokshop_title";
export type SortDirection = "asc" | "desc";
export type StatusFilter =
  | "all"
  | "merch_uploaded"
  | "merch_not_upload"
  | "teepublic_uploaded"
  | "teepublic_not_upload"
  | "redbubble_uploaded"
  | "redbubble_not_upload"
  | "tiktok_uploaded"
  | "tiktok_not_upload";
export type SearchField =
  | "design_name"
  | "merch_title"
  | "teepublic_title"
  | "redbubble_title"
  | "tiktokshop_title"
  | "merch_brand"
  | "merch_description"
  | "teepublic_description"
  | "redbubble_description"
  | "tiktokshop_description";

export interface ToolbarState {
  sortField: SortField;
  sortDirection: SortDirection;
  status: StatusFilter;
  searchField: SearchField;
  searchText: string;
}

export const INITIAL_TOOLBAR: ToolbarState = {
  sortField: "id",
  sortDirection: "desc",
  status: "all",
  searchField: "design_name",
  searchText: "",
};

/** The text a search field looks at; the view's own texts whatever marketplace it names. */
function searchedText(row: MetadataRow, field: SearchField): string | undefined {
  if (field === "design_name") return row.name;
  const key = field.endsWith("_title")
    ? "title"
    : field === "merch_brand"
      ? "brand"
      : "description";
  const value = row.metadata[key];
  return typeof value === "string" ? value : undefined;
}

export function searchRows(rows: MetadataRow[], field: SearchField, query: string): MetadataRow[] {
  if (query === "") return rows;
  const needle = query.toLowerCase();
  return rows.filter((row) => searchedText(row, field)?.toLowerCase().includes(needle) ?? false);
}

const STATUS_FLAGS: Record<Exclude<StatusFilter, "all">, [keyof MetadataRow, boolean]> = {
  merch_uploaded: ["merch_uploaded", true],
  merch_not_upload: ["merch_uploaded", false],
  teepublic_uploaded: ["teepublic_uploaded", true],
  teepublic_not_upload: ["teepublic_uploaded", false],
  redbubble_uploaded: ["redbubble_uploaded", true],
  redbubble_not_upload: ["redbubble_uploaded", false],
  tiktok_uploaded: ["tiktokshop_uploaded", true],
  tiktok_not_upload: ["tiktokshop_uploaded", false],
};

/** A row carries only its own view's flag, so another marketplace's flag counts as absent. */
export function filterRows(rows: MetadataRow[], status: StatusFilter): MetadataRow[] {
  if (status === "all") return rows;
  const [flag, wanted] = STATUS_FLAGS[status];
  return rows.filter((row) => (row[flag] === true) === wanted);
}

function sortValue(row: MetadataRow, field: SortField): string | number | undefined {
  if (field === "id") return row.id;
  if (field === "design_name") return row.name;
  const title = row.metadata.title;
  return typeof title === "string" ? title : undefined;
}

/** Code-unit order for texts; a missing value sorts after every other. */
function compareValues(a: string | number | undefined, b: string | number | undefined): number {
  if (a === undefined || b === undefined) return a === b ? 0 : a === undefined ? 1 : -1;
  return a < b ? -1 : a > b ? 1 : 0;
}

export function sortRows(
  rows: MetadataRow[],
  field: SortField,
  direction: SortDirection,
): MetadataRow[] {
  const sign = direction === "asc" ? 1 : -1;
  // Array.prototype.sort is stable, so equal rows keep their order.
  return [...rows].sort((a, b) => sign * compareValues(sortValue(a, field), sortValue(b, field)));
}

export function applyToolbar(rows: MetadataRow[], t: ToolbarState): MetadataRow[] {
  return sortRows(
    filterRows(searchRows(rows, t.searchField, t.searchText), t.status),
    t.sortField,
    t.sortDirection,
  );
}
