export const toolsTexts = {
  // Shared by the tool screens
  inputFolder: "Input folder",
  outputFolder: "Output folder",
  chooseFolders: "Chọn folder",
  logs: "Logs",
  history: "Lịch sử",
  failed: "Có lỗi xảy ra. Vui lòng thử lại!",
  // What did not happen, told under the failure's title; the technical cause follows.
  failedJob: {
    start_resize_images: "Không resize được ảnh trong folder.",
    remove_duplicate_files: "Không xoá được các file trùng nhau.",
    create_merch_excel: "Không tạo được file Excel.",
  } as Record<string, string>,
  failedOther: "Công việc không hoàn thành.",
  // How far a long job has come, and how it ended
  filesDone: (done: number, found: number) => `${done}/${found} file`,
  atFile: "Đang xử lý: ",
  jobCounts: (succeeded: number, failed: number) =>
    `Thành công: ${succeeded} file, lỗi: ${failed} file`,

  // Merch spreadsheet
  merchHeading: "Tạo File Excel Chạy Auto",
  csvFolderPlaceholder: "Chọn folder chứa file CSV",
  copilotKey: "Copilot Key ",
  copilotKeyPlaceholder: "Nhập Copilot Key",
  keyListLabel: "Chọn từ danh sách Copilot Keys",
  chooseKey: "Chọn key",
  storedKeyPrefix: "Copilot Key ",
  keyDialogButton: "Copilot Keys",
  keyFieldPrefix: "Key ",
  save: "Lưu",
  createExcel: "Tạo File Excel",
  resizeAndDedupe: "Resize Và Xoá file trùng nhau",
  resizeAlongside: "Resize ảnh đồng thời",
  removeDuplicates: "Xoá file trùng nhau",
  needKey: "Vui lòng nhập Copilot key trước khi bắt đầu!!!",
  creatingAt: "Đang tạo file tại ",
  spreadsheetName: "/merch.xlsx",
  excelDone: "Tạo file Excel thành công! ",
  excelDoneFolder: " Folder ",
  excelNeedsFolder: "Thêm Input Folder trước khi tiến hành tạo file!!!",

  // Image resizer
  imageResizeHeading: "Image Resize",
  options: "Options",
  widthLabel: "Kích thước chiều rộng của ảnh (px)",
  widthPlaceholder: "4500",
  resize: "Resize",
  resizing: "Đang resize...",
  resizeNeedsFolder: "Thêm Input Folder trước khi tiến hành resize!!!",
  resizeBadWidth: (typed: string, narrowest: number, widest: number) =>
    `Chiều rộng "${typed}" không hợp lệ: hãy nhập số nguyên từ ${narrowest} đến ${widest} px. Chưa resize ảnh nào.`,
  resizeDone: "Resize ảnh thành công! Folder ",

  // Duplicate remover
  duplicateHeading: "Xoá file design trùng",
  findAndRemove: "Tìm và xoá file trùng nhau",
  removing: "Đang xoá...",
  removeNeedsFolder: "Thêm Input Folder trước khi tiến hành xoá!!!",
  removeDone: "Xoá các files trùng nhau thành công! Folder ",

  // Placeholders
  printervalHeading: "Printerval",
  printervalCreate: "Tạo file Excel",
  output: "Output",
  generatorsText: "Generators",
  designsHeading: "Quản lý Designs",
  syncOrImport: "Đồng bộ danh sách / Import",
  designNameLabel: "Tìm theo tên design",
  designNamePlaceholder: "Nhập tên design mà bạn muốn tìm kiếm",
  tagPlaceholder: "Nhập tag",
  dateFrom: "Từ ngày",
  dateTo: "Đến ngày",
  search: "Tìm kiếm",
  shownPrefix: "Hiển thị ",
  shownJoin: " - ",
  shownDesigns: " design (",
  shownProducts: " products)",
  previous: "Trước",
  next: "Sau",
  createMockup: "Tạo mockup",
  uploadProducts: "Upload sản phẩm",
} as const;
