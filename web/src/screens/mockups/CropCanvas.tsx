import { Canvas, FabricImage, Pattern, Rect } from "fabric";
import { useEffect, useRef } from "react";
import { boxFromCanvas, CANVAS_WIDTH, DEFAULT_BOX_SIZE, type CropBox } from "./cropList";
import { sampleDesign } from "./sampleDesign";
import { loggedAs } from "../../frame/failures";

async function photoImage(photo: File): Promise<FabricImage> {
  const url = URL.createObjectURL(photo);
  try {
    return await FabricImage.fromURL(url);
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

async function boxFor(box: CropBox): Promise<Rect> {
  const width = box.width || DEFAULT_BOX_SIZE;
  const height = box.height || DEFAULT_BOX_SIZE;
  const source = await sampleDesign(width, height).catch(() => undefined);
  return new Rect({
    left: box.x, top: box.y, width, height, angle: box.angle, strokeWidth: 0,
    fill: source ? new Pattern({ source, repeat: "no-repeat" }) : "rgba(26, 86, 219, 0.15)",
  });
}

/**
 * A fresh 600-pixel canvas showing one slot's photo with its crop box. The owner makes it
 * anew (by key) when the slot or the shown photo changes; `box` is read when it is made.
 */
export function CropCanvas({ photo, box, onBoxChange }: {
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
    const canvas = new Canvas(element, { width: CANVAS_WIDTH, height: CANVAS_WIDTH, selection: false });
    let live = true;

    const draw = async (file: File) => {
      const [image, rect] = await Promise.all([photoImage(file), boxFor(startBox.current)]);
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
    if (photo) draw(photo).catch(loggedAs("mockup photo"));

    return () => {
      live = false;
      void canvas.dispose().finally(() => wrapper.remove());
    };
  }, [photo]);

  return <div className="crop-canvas" data-canvas ref={holder} />;
}
