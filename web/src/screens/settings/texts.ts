export const settingsTexts = {
  heading: "Cài đặt",
} as const;
