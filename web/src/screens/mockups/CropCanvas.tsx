import type { Canvas, FabricImage, Rect } from "fabric";
import { useEffect, useRef } from "react";
import { boxFromCanvas, CANVAS_WIDTH, DEFAULT_BOX_SIZE, type CropBox } from "./cropList";
import { sampleDesign } from "./sampleDesign";
import { loggedAs } from "../../state/failures";

// The canvas library is large and only this editor draws with it, so it is fetched when the
// first canvas is made rather than with the rest of the interface.
type Fabric = typeof import("fabric");

async function photoImage(fabric: Fabric, photo: File): Promise<FabricImage> {
  const url = URL.createObjectURL(photo);
  try {
    return await fabric.FabricImage.fromURL(url);
  } finally {
    URL.revokeObjectURL(url);
  }
}

/** The photo scaled to the canvas width as a fixed background; the canvas takes its height. */
function showPhoto(canvas: Canvas, image: FabricImage): void {
  const scale = CANVAS_WIDTH / image.width;
  canvas.setDimensions({ width: CANVAS_WIDTH, height: image.height * scale });
  image.set({ left: 0, top: 0, scaleX: scale, scaleY: scale, selectable: false, evented: false });
  canvas.backgroundImage = image;
}

async function boxFor(fabric: Fabric, box: CropBox): Promise<Rect> {
  const width = box.width || DEFAULT_BOX_SIZE;
  const height = box.height || DEFAULT_BOX_SIZE;
  const source = await sampleDesign(width, height).catch(() => undefined);
  return new fabric.Rect({
    left: box.x,
    top: box.y,
    width,
    height,
    angle: box.angle,
    strokeWidth: 0,
    fill: source ? new fabric.Pattern({ source, repeat: "no-repeat" }) : "rgba(26, 86, 219, 0.15)",
  });
}

/**
 * A fresh 600-pixel canvas showing one slot's photo with its crop box. The owner makes it
 * anew (by key) when the slot or the shown photo changes; `box` is read when it is made.
 */
export function CropCanvas({
  photo,
  box,
  onBoxChange,
}: {
  photo: File | null;
  box: CropBox;
  onBoxChange: (box: CropBox) => void;
}) {
  const holder = useRef<HTMLDivElement>(null);
  const startBox = useRef(box);
  const report = useRef(onBoxChange);
  useEffect(() => {
    report.current = onBoxChange;
  }, [onBoxChange]);

  useEffect(() => {
    // Fabric wraps its element; the wrapper is ours so React never sees the change.
    const wrapper = document.createElement("div");
    const element = document.createElement("canvas");
    wrapper.append(element);
    holder.current?.append(wrapper);
    let canvas: Canvas | undefined;
    let live = true;

    const draw = async (fabric: Fabric, canvas: Canvas, file: File) => {
      const [image, rect] = await Promise.all([
        photoImage(fabric, file),
        boxFor(fabric, startBox.current),
      ]);
      if (!live) return;
      showPhoto(canvas, image);
      const update = () => report.current(boxFromCanvas(rect));
      canvas.on("object:moving", update);
      canvas.on("object:scaling", update);
      canvas.on("object:modified", update);
      canvas.add(rect);
      canvas.setActiveObject(rect);
      canvas.requestRenderAll();
    };
    import("fabric").then((fabric) => {
      if (!live) return;
      canvas = new fabric.Canvas(element, {
        width: CANVAS_WIDTH,
        height: CANVAS_WIDTH,
        selection: false,
      });
      if (photo) draw(fabric, canvas, photo).catch(loggedAs("mockup photo"));
    }, loggedAs("canvas library"));

    return () => {
      live = false;
      if (canvas) void canvas.dispose().finally(() => wrapper.remove());
      else wrapper.remove();
    };
  }, [photo]);

  return <div className="crop-canvas" data-canvas ref={holder} />;
}
