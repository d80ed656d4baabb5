// Paging arithmetic of the data table. Page indexes are 0-based; what the footer shows
// counts from 1.

export const OWNER_PAGE_SIZE = 25;
export const SELF_PAGE_SIZE = 10;

/** Number of pages for a row count; an empty table still has one page. */
export function pageCount(rowCount: number, pageSize: number): number {
  return Math.max(1, Math.ceil(rowCount / pageSize));
}

export interface PagerButtons {
  first: boolean;
  previous: boolean;
  next: boolean;
  last: boolean;
}

/** Which footer buttons are enabled on a page. */
export function enabledButtons(pageIndex: number, pages: number): PagerButtons {
  const atFirst = pageIndex <= 0;
  const atLast = pageIndex >= pages - 1;
  return { first: !atFirst, previous: !atFirst, next: !atLast, last: !atLast };
}

/** The 0-based page a typed page number moves to, or null when the input is to be ignored. */
export function typedPage(input: string, pages: number): number | null {
  if (!/^\s*\d+\s*$/.test(input)) return null;
  const n = Number(input);
  return n >= 1 && n <= pages ? n - 1 : null;
}

/** The rows shown on a page. */
export function pageRows<T>(rows: readonly T[], pageIndex: number, pageSize: number): T[] {
  return rows.slice(pageIndex * pageSize, (pageIndex + 1) * pageSize);
}
