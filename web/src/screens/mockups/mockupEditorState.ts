// The editor's state: the template's fields, ten slots each with a photo and a crop box,
// the selected slot and the photo the canvas shows.
import { SLOT_COUNT, untouchedBoxes, type CropBox } from "./cropList";

export interface EditorState {
  name: string;
  color: string;
  group: string;
  files: (File | null)[];
  boxes: CropBox[];
  selected: number;
  shown: File | null;
  /** Counts the photos shown so far: each one gets a canvas of its own. */
  view: number;
}

export type EditorAction =
  | { type: "fields"; name?: string; color?: string; group?: string }
  | { type: "photosLoaded"; files: File[]; boxes: CropBox[] }
  | { type: "photoChosen"; slot: number; file: File }
  | { type: "slotSelected"; slot: number }
  | { type: "boxChanged"; slot: number; box: CropBox };

export const NEW_TEMPLATE_COLOR = "#FFFFFF";

export const initialEditorState = (): EditorState => ({
  name: "",
  color: NEW_TEMPLATE_COLOR,
  group: "",
  files: Array.from({ length: SLOT_COUNT }, () => null),
  boxes: untouchedBoxes(),
  selected: 0,
  shown: null,
  view: 0,
});

const replaced = <T>(list: T[], at: number, value: T) => list.map((v, i) => (i === at ? value : v));

export function editorReducer(state: EditorState, action: EditorAction): EditorState {
  switch (action.type) {
    case "fields": {
      const { name = state.name, color = state.color, group = state.group } = action;
      return { ...state, name, color, group };
    }
    case "photosLoaded": {
      const files = Array.from({ length: SLOT_COUNT }, (_, i) => action.files[i] ?? null);
      return {
        ...state,
        files,
        boxes: action.boxes,
        selected: 0,
        shown: files[0] ?? null,
        view: state.view + 1,
      };
    }
    case "photoChosen": {
      const files = replaced(state.files, action.slot, action.file);
      // The first photo of the editor, or a new photo for the slot being edited, is shown at once.
      const show = state.shown === null || action.slot === state.selected;
      return show
        ? { ...state, files, selected: action.slot, shown: action.file, view: state.view + 1 }
        : { ...state, files };
    }
    case "slotSelected":
      return {
        ...state,
        selected: action.slot,
        shown: state.files[action.slot] ?? null,
        view: state.view + 1,
      };
    case "boxChanged":
      return { ...state, boxes: replaced(state.boxes, action.slot, action.box) };
  }
}
