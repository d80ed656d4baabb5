// Light or dark background for a design colour. The back end's get_background_color gives
// the same answer for every #rrggbb text; the arithmetic is 64-bit floating point on
// purpose, since results near the thresholds (#5454EC: saturation 0.8000000000000002)
// depend on it.

export type Background = "#000000" | "#FFFFFF";

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;

function linear(channel: number): number {
  const s = channel / 255;
  return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
}

function contrast(a: number, b: number): number {
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}

export function backgroundFor(color: string | null | undefined): Background {
  const text = color ?? "";
  if (!HEX_COLOR.test(text)) return "#000000";
  const r = parseInt(text.slice(1, 3), 16);
  const g = parseInt(text.slice(3, 5), 16);
  const b = parseInt(text.slice(5, 7), 16);

  const luminance = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);

  const rs = r / 255;
  const gs = g / 255;
  const bs = b / 255;
  const max = Math.max(rs, gs, bs);
  const min = Math.min(rs, gs, bs);
  const lightness = (max + min) / 2;
  let saturation = 0;
  if (max !== min) {
    saturation = lightness > 0.5 ? (max - min) / (2 - max - min) : (max - min) / (max + min);
  }
  if (lightness > 0.7 || saturation > 0.8) return "#000000";

  const againstBlack = contrast(luminance, 0);
  const againstWhite = contrast(luminance, 1);
  return againstWhite > againstBlack ? "#FFFFFF" : "#000000";
}

/** What a single upload is told for a design colour. */
export function backgroundClass(color: string | null | undefined): "Light" | "Dark" {
  return backgroundFor(color) === "#FFFFFF" ? "Light" : "Dark";
}
