export const foldersTexts = {
  importHeadingNew: "Import Thiết kế / Sản phẩm từ file CSV / Folder ",
  importHeadingAdd: "Thêm thiết kế / Sản phẩm từ file CSV / Folder ",
  folderListHeading: "Quản lý import",
} as const;
