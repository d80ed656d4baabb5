// The home dashboard's folder list: which folders a card is drawn for, and in what order.
import type { FolderDisplay } from "../../platform/storeKeys";

import type { ImportProcess } from "../../platform";

export type { ImportProcess };

/** One entry of `query_import_processes`: the folder and its product count. */
export type FolderEntry = [ImportProcess, number];

const noteOf = (folder: ImportProcess) => folder.note ?? "";

const ORDER: Record<FolderDisplay, (a: ImportProcess, b: ImportProcess) => number> = {
  "note-asc": (a, b) => noteOf(a).localeCompare(noteOf(b)),
  "note-desc": (a, b) => noteOf(b).localeCompare(noteOf(a)),
  "id-asc": (a, b) => a.id - b.id,
  "id-desc": (a, b) => b.id - a.id,
};

export interface FolderFilter {
  deleted: boolean;
  /** Kept when the note contains it exactly (case-sensitive); empty keeps all. */
  search: string;
  display: FolderDisplay;
}

export function visibleFolders(
  entries: readonly FolderEntry[],
  filter: FolderFilter,
): FolderEntry[] {
  const compare = ORDER[filter.display];
  return entries
    .filter(
      ([folder]) => folder.deleted === filter.deleted && noteOf(folder).includes(filter.search),
    )
    .sort(([a], [b]) => compare(a, b));
}

/** A stored sort choice, or the default when the stored text is none of the four. */
export function asFolderDisplay(text: string): FolderDisplay {
  return Object.hasOwn(ORDER, text) ? (text as FolderDisplay) : "note-asc";
}
