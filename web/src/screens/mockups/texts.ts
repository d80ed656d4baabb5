export const mockupsTexts = {
  listHeading: "Danh sách Mockup",
  newHeading: "Tạo mới Mockup",
} as const;
