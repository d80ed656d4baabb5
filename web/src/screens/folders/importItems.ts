// The import preview's items and the bulk edits on them.

/** One design or product found in the source; the first image is the design. */
export interface ImportItem {
  title: string;
  images: string[];
  color?: string | null;
}

/** prefix + " " + title + " " + suffix, then the first occurrence of `remove` cut out. */
export function editedTitle(title: string, prefix: string, suffix: string, remove: string): string {
  const joined = `${prefix} ${title} ${suffix}`;
  return remove === "" ? joined : joined.replace(remove, () => "");
}

/** A folder scan's items in title order; the scan itself answers them in no fixed order. */
export function sortedByTitle(items: readonly ImportItem[]): ImportItem[] {
  return [...items].sort((a, b) => a.title.localeCompare(b.title));
}

/** An empty colour still counts as a colour: only items with none at all are missing one. */
export function noItemHasColor(items: readonly ImportItem[]): boolean {
  return items.every((item) => item.color === undefined || item.color === null);
}
