// What a garment colour swatch paints. Only the names are stored; these are approximations
// good enough to tell the garments apart at a glance.
const SOLID: Record<string, string> = {
  asphalt: "#4b4f54",
  baby_blue: "#a6c8e6",
  black: "#111111",
  brown: "#5c4033",
  cranberry: "#8c1c3a",
  dark_heather: "#3f4448",
  grass: "#4c9a2a",
  heather_blue: "#6f8fb4",
  heather_grey: "#b8b8b8",
  kelly_green: "#1f8f4e",
  lemon: "#f6e96b",
  navy: "#1f2a44",
  olive: "#6b6b3a",
  orange: "#f26b21",
  pink: "#f4a6c1",
  purple: "#5b3a8c",
  red: "#c8102e",
  royal: "#1d4fa3",
  silver: "#c9ccd1",
  slate: "#5f6f7f",
  white: "#ffffff",
  dark_green: "#1f4d2b",
  burgundy: "#6d1f2f",
  golden_yellow: "#f2b705",
  purple_heather: "#7d6a9c",
  red_heather: "#c0504d",
  olive_heather: "#7d7a55",
  pink_heather: "#e3a1b8",
  sapphire: "#0f6fb5",
  forest_green: "#24452f",
  neon_pink: "#ff4fa3",
  sage_green: "#9caf88",
  bright_pink: "#ff5fa2",
  dusty_blue: "#7f9cb8",
  brushed_steel: "#a8a9ad",
  athletic_heather: "#c4c4c4",
  royal_blue: "#1d4fa3",
};

/** Raglans are two-tone: body colour, then sleeve colour, split diagonally. */
const TWO_TONE: Record<string, [string, string]> = {
  black_athletic_heather: ["black", "athletic_heather"],
  black_white: ["black", "white"],
  dark_heather_white: ["dark_heather", "white"],
  navy_athletic_heather: ["navy", "athletic_heather"],
  navy_white: ["navy", "white"],
  red_white: ["red", "white"],
  royal_blue_white: ["royal_blue", "white"],
};

export function swatchBackground(colorName: string): string {
  const pair = TWO_TONE[colorName];
  if (pair) return `linear-gradient(135deg, ${SOLID[pair[0]]} 50%, ${SOLID[pair[1]]} 50%)`;
  return SOLID[colorName] ?? "#e5e7eb";
}
