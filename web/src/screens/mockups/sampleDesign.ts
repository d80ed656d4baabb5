// The picture shown inside a crop box: the application's logo standing in for a design.

const LOGO_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="240" height="160" viewBox="0 0 240 160">
<rect x="4" y="4" width="232" height="152" rx="24" fill="#1a56db"/>
<path d="M78 36v88M78 84l52-48M96 68l40 56" stroke="#fff" stroke-width="16" stroke-linecap="round" fill="none"/>
<circle cx="170" cy="80" r="18" fill="#fff"/></svg>`;

export const LOGO_URL = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(LOGO_SVG)}`;

export interface Placement {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * The logo centred in a box: its longer side shrunk to the box's matching side when it is
 * larger (width against width when the logo is wider than tall, else height against height),
 * never enlarged.
 */
export function logoPlacement(
  logoWidth: number,
  logoHeight: number,
  boxWidth: number,
  boxHeight: number,
): Placement {
  const wide = logoWidth > logoHeight;
  const scale = wide ? Math.min(1, boxWidth / logoWidth) : Math.min(1, boxHeight / logoHeight);
  const width = logoWidth * scale;
  const height = logoHeight * scale;
  return { x: (boxWidth - width) / 2, y: (boxHeight - height) / 2, width, height };
}

let logo: Promise<HTMLImageElement> | undefined;

function loadLogo(): Promise<HTMLImageElement> {
  logo ??= new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("the sample design did not load"));
    image.src = LOGO_URL;
  });
  return logo;
}

/** A picture of the box's size with the logo centred in it, on a light tint so the box shows. */
export async function sampleDesign(
  boxWidth: number,
  boxHeight: number,
): Promise<HTMLCanvasElement> {
  const picture = document.createElement("canvas");
  picture.width = Math.max(1, Math.round(boxWidth));
  picture.height = Math.max(1, Math.round(boxHeight));
  const context = picture.getContext("2d");
  if (!context) return picture;
  context.fillStyle = "rgba(26, 86, 219, 0.15)";
  context.fillRect(0, 0, picture.width, picture.height);
  const image = await loadLogo();
  const at = logoPlacement(image.naturalWidth, image.naturalHeight, picture.width, picture.height);
  context.drawImage(image, at.x, at.y, at.width, at.height);
  return picture;
}
