// Dominant colour of a design. Pixels are first counted on a fine grid of colours; the grid
// cells, largest first, are then merged into groups of colours close to each other, so that
// shades on either side of a cell border still fall together. A group's colour is the mean of
// its pixels and its area the share of opaque pixels in it. Fully transparent pixels carry no
// colour and are left out.

import { thumbnailSrc, type FileReading } from "../../platform";

export const MAX_SAMPLE_PIXELS = 64_000;
/**
 * The shorter side of the thumbnail a design's colour is read from. A thumbnail of this size
 * holds at least MAX_SAMPLE_PIXELS pixels whatever the design's shape (a square one has the
 * fewest), so it is then scaled down to the sample as the whole file would have been.
 */
export const SAMPLE_SIDE = Math.ceil(Math.sqrt(MAX_SAMPLE_PIXELS));
/** Bits kept per channel on the counting grid. */
const GRID_BITS = 5;
/** Cells whose mean colours lie closer than this (RGB distance) form one group. */
const SAME_GROUP_DISTANCE = 28;
const OPAQUE_ENOUGH = 125;

export interface ColorGroup {
  hex: string;
  area: number;
}

interface Tally {
  r: number;
  g: number;
  b: number;
  n: number;
  first: number;
}

const hex2 = (n: number) => Math.round(n).toString(16).padStart(2, "0");

function gridCells(rgba: ArrayLike<number>): { cells: Tally[]; opaque: number } {
  const shift = 8 - GRID_BITS;
  const cells = new Map<number, Tally>();
  let opaque = 0;
  for (let i = 0; i + 3 < rgba.length; i += 4) {
    if ((rgba[i + 3] ?? 0) < OPAQUE_ENOUGH) continue;
    const r = rgba[i] ?? 0;
    const g = rgba[i + 1] ?? 0;
    const b = rgba[i + 2] ?? 0;
    const key = ((r >> shift) << (2 * GRID_BITS)) | ((g >> shift) << GRID_BITS) | (b >> shift);
    let cell = cells.get(key);
    if (!cell) {
      cell = { r: 0, g: 0, b: 0, n: 0, first: opaque };
      cells.set(key, cell);
    }
    cell.r += r;
    cell.g += g;
    cell.b += b;
    cell.n += 1;
    opaque += 1;
  }
  return { cells: [...cells.values()], opaque };
}

const bySizeThenFirstSeen = (a: Tally, b: Tally) => b.n - a.n || a.first - b.first;

function distance(a: Tally, b: Tally): number {
  return Math.hypot(a.r / a.n - b.r / b.n, a.g / a.n - b.g / b.n, a.b / a.n - b.b / b.n);
}

/** Groups RGBA pixel data, largest area first (the earlier-seen group on a tie). */
export function colorGroups(rgba: ArrayLike<number>): ColorGroup[] {
  const { cells, opaque } = gridCells(rgba);
  const groups: Tally[] = [];
  for (const cell of cells.sort(bySizeThenFirstSeen)) {
    const near = groups.find((g) => distance(g, cell) < SAME_GROUP_DISTANCE);
    if (!near) {
      groups.push({ ...cell });
      continue;
    }
    near.r += cell.r;
    near.g += cell.g;
    near.b += cell.b;
    near.n += cell.n;
    near.first = Math.min(near.first, cell.first);
  }
  return groups.sort(bySizeThenFirstSeen).map((s) => ({
    hex: `#${hex2(s.r / s.n)}${hex2(s.g / s.n)}${hex2(s.b / s.n)}`,
    area: s.n / opaque,
  }));
}

/** The largest group's colour, or null when the image has no opaque pixel. */
export function dominantHex(groups: readonly ColorGroup[]): string | null {
  let best: ColorGroup | undefined;
  for (const g of groups) if (!best || g.area > best.area) best = g;
  return best?.hex ?? null;
}

/** The size an image is scaled to so that it holds at most `max` pixels (never enlarged). */
export function sampleSize(
  width: number,
  height: number,
  max = MAX_SAMPLE_PIXELS,
): { width: number; height: number } {
  const pixels = width * height;
  if (pixels <= max) return { width, height };
  const scale = Math.sqrt(max / pixels);
  return {
    width: Math.max(1, Math.floor(width * scale)),
    height: Math.max(1, Math.floor(height * scale)),
  };
}

/** Loads an image the page can show and reads its dominant colour; null when it has none. */
export async function readDominantColor(src: string): Promise<string | null> {
  const image = new Image();
  image.decoding = "async";
  image.src = src;
  await image.decode();
  const size = sampleSize(image.naturalWidth, image.naturalHeight);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) throw new Error("no 2d canvas");
  context.drawImage(image, 0, 0, size.width, size.height);
  return dominantHex(colorGroups(context.getImageData(0, 0, size.width, size.height).data));
}

/** A design file's dominant colour, read from a thumbnail the shell makes of it. */
export function readDesignColor(filePath: string, reading: FileReading): Promise<string | null> {
  return readDominantColor(thumbnailSrc(filePath, reading, SAMPLE_SIDE));
}

export const COLOR_BATCH_SIZE = 100;

/**
 * Reads every item's colour, one batch of items at a time (the items of a batch at once),
 * reporting the whole-number percentage done after each batch. A failed or colourless read
 * keeps the colour the item had.
 */
export async function readColorsInBatches<T extends { color?: string | null }>(
  items: readonly T[],
  read: (item: T) => Promise<string | null>,
  onProgress: (percent: number) => void,
): Promise<T[]> {
  const result: T[] = [];
  for (let start = 0; start < items.length; start += COLOR_BATCH_SIZE) {
    const batch = items.slice(start, start + COLOR_BATCH_SIZE);
    const colors = await Promise.all(batch.map((item) => read(item).catch(() => null)));
    batch.forEach((item, i) => {
      const color = colors[i];
      result.push(color ? { ...item, color } : item);
    });
    onProgress(Math.round((result.length / items.length) * 100));
  }
  return result;
}
