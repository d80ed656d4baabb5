// Page numbers under the import preview grid. Pages count from 1.

export const PREVIEW_PAGE_SIZE = 30;

export type PageMark = number | "gap";

/** All pages up to five; otherwise the first, the last and the pages around the current one. */
export function previewPageMarks(current: number, last: number): PageMark[] {
  if (last <= 5) return Array.from({ length: last }, (_, i) => i + 1);
  if (current <= 3) return [1, 2, 3, "gap", last];
  if (current >= last - 2) return [1, "gap", last - 2, last - 1, last];
  return [1, "gap", current - 1, current, current + 1, "gap", last];
}

export function previewPageCount(itemCount: number): number {
  return Math.max(1, Math.ceil(itemCount / PREVIEW_PAGE_SIZE));
}
