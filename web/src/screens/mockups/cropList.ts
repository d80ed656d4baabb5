// The two lists a mockup template keeps: one crop box per slot and the stored photo paths.
// The renderer pairs the i-th file with the i-th box, so the boxes of the filled slots are
// kept first, in slot order, and a box always travels with its photo.
import type { CropList } from "../../platform";

export const SLOT_COUNT = 10;
/** The canvas width every box number is measured on. */
export const CANVAS_WIDTH = 600;
/** The size a box is drawn at before the user has sized it. */
export const DEFAULT_BOX_SIZE = 200;

/** One box as the template commands take and store it. */
export type CropBox = CropList;

/** Keys in the order the stored text keeps them. */
const cropBox = (
  enable: boolean,
  x: number,
  y: number,
  width: number,
  height: number,
  angle: number,
): CropBox => ({ enable, x, y, width, height, angle });

export const untouchedBox = (): CropBox => cropBox(false, 0, 0, 0, 0, 0);

export const untouchedBoxes = (): CropBox[] => Array.from({ length: SLOT_COUNT }, untouchedBox);

/** What the canvas reports for a moved, scaled or turned box. */
export interface CanvasBox {
  left: number;
  top: number;
  width: number;
  height: number;
  scaleX: number;
  scaleY: number;
  angle: number;
}

/** Math.round rounds halves towards +∞, which is the "halves upward" the renderer expects. */
export function boxFromCanvas(b: CanvasBox): CropBox {
  return cropBox(
    true,
    Math.round(b.left),
    Math.round(b.top),
    Math.round(b.width * b.scaleX),
    Math.round(b.height * b.scaleY),
    Math.round(b.angle),
  );
}

const wholeNumber = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? Math.round(value) : 0;

function asCropBox(value: unknown): CropBox {
  if (typeof value !== "object" || value === null) return untouchedBox();
  const v = value as Record<string, unknown>;
  return cropBox(
    v.enable === true,
    wholeNumber(v.x),
    wholeNumber(v.y),
    wholeNumber(v.width),
    wholeNumber(v.height),
    wholeNumber(v.angle),
  );
}

/** Exactly ten boxes: missing ones untouched, extra ones dropped. */
function tenBoxes(boxes: CropBox[]): CropBox[] {
  return [...boxes, ...untouchedBoxes()].slice(0, SLOT_COUNT);
}

/** The stored crop list text as ten boxes; text that does not decode gives ten untouched boxes. */
export function parseCropList(text: string | null | undefined): CropBox[] {
  try {
    const parsed: unknown = JSON.parse(text ?? "");
    return tenBoxes(Array.isArray(parsed) ? parsed.map(asCropBox) : []);
  } catch {
    return untouchedBoxes();
  }
}

/** The stored file list text as paths; anything but a list of texts gives none. */
export function parseFileList(text: string | null | undefined): string[] {
  try {
    const parsed: unknown = JSON.parse(text ?? "");
    return Array.isArray(parsed) ? parsed.filter((p): p is string => typeof p === "string") : [];
  } catch {
    return [];
  }
}

/** The crop list to save: the boxes of the filled slots in slot order, then the others. */
export function savedCropList(boxes: CropBox[], filled: boolean[]): CropBox[] {
  const ofFilled = boxes.filter((_, i) => filled[i] === true);
  const ofEmpty = boxes.filter((_, i) => filled[i] !== true);
  return tenBoxes([...ofFilled, ...ofEmpty]);
}

/**
 * The boxes of a reopened template, whose readable files fill the slots from slot 1 on:
 * the box of a file that could not be read goes with it, the others move up.
 */
export function reopenedBoxes(stored: CropBox[], readable: boolean[]): CropBox[] {
  return tenBoxes(stored.filter((_, i) => i >= readable.length || readable[i]));
}

/** The chosen file name's text after its last "."; the whole name when it has none. */
export function extensionOf(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  return dot < 0 ? fileName : fileName.slice(dot + 1);
}

/** A path's last "/"-separated part. */
export const baseName = (path: string) => path.slice(path.lastIndexOf("/") + 1);
