import { describe, expect, it } from "vitest";
import {
  boxFromCanvas,
  extensionOf,
  parseCropList,
  reopenedBoxes,
  savedCropList,
  untouchedBox,
  untouchedBoxes,
  type CropBox,
} from "../../src/screens/mockups/cropList";
import { logoPlacement } from "../../src/screens/mockups/sampleDesign";

const moved = (x: number): CropBox => ({ enable: true, x, y: 1, width: 2, height: 3, angle: 4 });

describe("mockup crop boxes", () => {
  it.each([
    [
      "halves round upward",
      { left: 10.5, top: -2.5, width: 200, height: 200, scaleX: 1.0025, scaleY: 0.5, angle: 44.5 },
      { enable: true, x: 11, y: -2, width: 201, height: 100, angle: 45 },
    ],
    [
      "below a half rounds down",
      { left: 199.49, top: 299.4, width: 200, height: 100, scaleX: 1, scaleY: 1.004, angle: 359.2 },
      { enable: true, x: 199, y: 299, width: 200, height: 100, angle: 359 },
    ],
  ])("a box from the canvas: %s", (_, canvasBox, box) => {
    expect(boxFromCanvas(canvasBox)).toEqual(box);
    expect(Object.keys(boxFromCanvas(canvasBox))).toEqual([
      "enable",
      "x",
      "y",
      "width",
      "height",
      "angle",
    ]);
  });

  it("keeps the boxes of the filled slots first, in slot order, then those of the empty ones", () => {
    const boxes = untouchedBoxes().map((b, i) => (i === 1 || i === 4 || i === 7 ? moved(i) : b));
    const filled = [false, true, false, false, true, false, false, false, false, false];
    const saved = savedCropList(boxes, filled);
    expect(saved).toHaveLength(10);
    expect(saved.slice(0, 3).map((b) => b.x)).toEqual([1, 4, 0]);
    expect(saved[2]).toEqual(untouchedBox());
    expect(saved.filter((b) => b.enable).map((b) => b.x)).toEqual([1, 4, 7]);
  });

  it("drops the box of a stored photo that cannot be read and moves the later ones up", () => {
    const stored = [moved(1), moved(2), moved(3), ...untouchedBoxes().slice(3)];
    const boxes = reopenedBoxes(stored, [true, false, true]);
    expect(boxes).toHaveLength(10);
    expect(boxes.slice(0, 3)).toEqual([moved(1), moved(3), untouchedBox()]);
  });

  it.each([
    ["text that is not JSON", "not json"],
    ["an empty text", ""],
    ["an object", "{}"],
  ])("reads %s as ten untouched boxes", (_, text) => {
    expect(parseCropList(text)).toEqual(untouchedBoxes());
  });

  it("fills a short stored list up to ten boxes", () => {
    const boxes = parseCropList(JSON.stringify([moved(5)]));
    expect(boxes).toEqual([moved(5), ...untouchedBoxes().slice(1)]);
  });

  it.each([
    ["photo.final.JPG", "JPG"],
    ["photo", "photo"],
    ["shirt.png", "png"],
    ["trailing.", ""],
  ])("the stored name of %s ends in .%s", (name, extension) => {
    expect(extensionOf(name)).toBe(extension);
  });
});

describe("sample design in a box", () => {
  it.each<[string, [number, number], [number, number], ReturnType<typeof logoPlacement>]>([
    [
      "a wide logo shrunk to the box width",
      [240, 160],
      [120, 300],
      { x: 0, y: 110, width: 120, height: 80 },
    ],
    [
      "a tall logo shrunk to the box height",
      [100, 200],
      [300, 100],
      { x: 125, y: 0, width: 50, height: 100 },
    ],
    [
      "a small logo never enlarged",
      [240, 160],
      [400, 400],
      { x: 80, y: 120, width: 240, height: 160 },
    ],
  ])("%s", (_, [lw, lh], [bw, bh], placement) => {
    expect(logoPlacement(lw, lh, bw, bh)).toEqual(placement);
  });
});
