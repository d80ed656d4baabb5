export const promptsTexts = {
  listHeading: "Danh sách Prompt",
  newHeading: "Tạo mới AI Prompt",
  editHeading: "Sửa AI Prompt",
} as const;
