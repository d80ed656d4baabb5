export const toolsTexts = {
  merchHeading: "Tạo File Excel Chạy Auto",
  imageResizeHeading: "Image Resize",
  duplicateHeading: "Xoá file design trùng",
  printervalHeading: "Printerval",
  generatorsText: "Generators",
  designsHeading: "Quản lý Designs",
} as const;
