export const profilesTexts = {
  heading: "Quản lý Profiles",
} as const;
