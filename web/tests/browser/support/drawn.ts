// What an <img> on the page actually shows, read back from a canvas once the image has decoded.
import type { Locator } from "playwright-core";

/** The image's address, loaded size and middle pixel, after it has decoded. */
export function drawn(image: Locator) {
  return image.evaluate(async (e: HTMLImageElement) => {
    await e.decode();
    const canvas = document.createElement("canvas");
    canvas.width = e.naturalWidth;
    canvas.height = e.naturalHeight;
    const context = canvas.getContext("2d");
    context?.drawImage(e, 0, 0);
    const middle = context?.getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
    return {
      src: e.getAttribute("src") ?? "",
      shorterSide: Math.min(e.naturalWidth, e.naturalHeight),
      rgb: middle ? [middle[0], middle[1], middle[2]] : [],
    };
  });
}
