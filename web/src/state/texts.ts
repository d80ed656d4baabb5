// Texts the shared state shows on behalf of every screen.
export const stateTexts = {
  saveFailed: "Chưa lưu được thay đổi",
  saveFailedWhat:
    "Nội dung vừa nhập vẫn còn trên màn hình nhưng chưa được lưu, nên dữ liệu vẫn giữ bản cũ. Hãy thử lưu lại.",
} as const;
