// Texts of the folder detail screen, its auto-upload panel and its listing views.
import { MERCH_TITLE_LIMIT } from "../../../listings/listings";
import type { SearchField, SortField, StatusFilter } from "./toolbar";

export const detailTexts = {
  untitled: "Chi tiết Import ID ",
  renameLabel: " Tên Folder ",
  save: "Lưu",
  addDesigns: "Thêm design vào folder",
  designUnit: "ds",
  tagMerch: "Merch ",
  tagTeepublic: "Teepublic ",
  tagRedbubble: "Redbubble ",
  tagTiktok: "TiktokShop ",
  pathSeparator: " - ",
  viewPlaceholder: "Chọn hiển thị",
  viewList: "Danh sách sản phẩm",
  viewMerch: "Danh sách Metadata Merch",
  viewTeepublic: "Danh sách Metadata TeePublic",
  viewRedbubble: "Danh sách Metadata RedBubble",
  viewTiktok: "Danh sách Mockups",
  mockupTooltip: "Tạo mockup",
  watermarkTooltip: "Xoá watermark",
  resizeTooltip: "Resize ảnh",
  resizeEnded: "Resize ảnh hoàn tất",
  mockupEnded: "Tạo mockup hoàn tất",
  jobCounts: (succeeded: number, failed: number) =>
    `Thành công: ${succeeded} file, lỗi: ${failed} file`,
  deleteFolder: "Xoá Import Folder",

  mockupTitle: "Tạo mockup",
  mockupGroup: "Chọn nhóm các mockup",
  mockupGroupPlaceholder: "Chọn group",
  mockupTemplate: "Chọn 1 mockup",
  mockupTemplatePlaceholder: "Chọn mockup",
  mockupFolder: "Chọn folder",
  mockupSettings: "Cài đặt",
  mockupAll: "Tạo mockup cho toàn bộ thiết kế",
  mockupSkip: "Tạo mockup bỏ qua các thiết kế đã tạo",
  mockupCreate: "Tạo",
  mockupRunning: "Đang tạo mockup",
  mockupStarted: "Đang tiến hành tạo ảnh!",
  mockupDone: "Tạo mockup thanh cong",
  mockupFailed: "Lỗi khi tạo mockup",
  mockupFailedWhat: "Không tạo được ảnh mockup cho design này; các ảnh cũ vẫn được giữ.",
  mockupFolderFailedWhat: "Không tạo được ảnh mockup nào; các ảnh cũ vẫn được giữ.",
  mockupPartly: (made: number, total: number) => `Đã tạo mockup cho ${made}/${total} design`,
  mockupPartlyWhat: "Các design còn lại không có ảnh mockup mới; ảnh cũ của chúng vẫn được giữ.",

  aiButton: "Tạo thông tin bằng AI",
  aiKeyTitle: "Thiếu cài đặt AI API Key",
  aiKeyText:
    "Tính năng tạo thông tin từ AI Prompt sẽ không thể hoạt động nếu thiếu các cài đặt API Key cho OpenAI, Claude, Gemini, Deepseke hoặc Perperplexity",
  aiKeyButton: "Cài đặt",
  marketLabel: "Chọn thị trường",
  marketPlaceholder: "Chọn thị trường",
  aiPrompt: "AI Prompt",
  seeMore: "Xem thêm",
  aiExtra: "Thông tin mở rộng cho AI Prompt",
  aiExtraPlaceholder: "Thông tin của designs cần tạo metadata. Ví dụ: nội dung, tags...",
  cancel: "Hủy",
  aiDone: "Tạo thông tin thành công!",
  aiWritten: (count: number) => `Đã ghi thông tin cho ${count} sản phẩm.`,
  aiNoneWritten: "Không tạo được thông tin nào",
  aiNoneWrittenWhat:
    "AI không trả về nội dung cho sản phẩm nào, nên chưa có thông tin nào được ghi. Hãy kiểm tra API Key và AI Prompt rồi thử lại.",
  aiNothingNeeded: "Không có sản phẩm nào cần tạo thông tin",
  aiNothingNeededWhat:
    "Mọi sản phẩm của folder đã có thông tin cho thị trường này, nên AI không được gọi và không có gì thay đổi.",
  aiNoneStored: "Chưa lưu được thông tin nào",
  aiNoneStoredWhat:
    "AI đã trả về nội dung nhưng không lưu được vào dữ liệu, nên thông tin cũ vẫn giữ nguyên. Hãy thử lại.",
  aiLeftOut: (count: number) => ` ${count} sản phẩm chưa có thông tin mới.`,
  aiFailed: "Tạo thông tin bằng AI không thành công",
  aiFailedWhat: "Quá trình tạo thông tin đã dừng; các sản phẩm đã ghi trước đó vẫn được giữ.",
  mockupNotCreated: "Không có ảnh mockup mới nào được tạo; các ảnh cũ vẫn được giữ.",

  autoUpload: "Autoupload ",
  merchTemplateLabel: "Chọn Cài đặt Merch Upload",
  cloneLabel: "Chọn clone product",
  perRun: "So san pham upload",
  profileLabel: "Chọn Antidetect Profile",
  uploadButton: "Upload sản phẩm",
  runStarted: "Bắt đầu đăng sản phẩm!",
  runCount: "Số lương design: ",
  profileFailed: "Không thể khởi động profile!",
  accountLimit: "Tài khoản đạt giới hạn đăng sản phẩm hằng ngày!",
  browserFailed: "Lỗi kết nối với Antidetect Profile",
  runFailed: "Tải lên thất bại sau nhiều lần thử.",
  runShort: (uploaded: number, tried: number) =>
    uploaded === 0
      ? `Không đăng được sản phẩm nào (0/${tried})`
      : `Chỉ đăng được ${uploaded}/${tried} sản phẩm`,
  runShortWhat:
    "Máy chủ upload không nhận các sản phẩm còn lại; chúng vẫn ở trạng thái chưa upload và sẽ được gửi lại ở lần chạy sau.",

  sortBy: "Sắp xếp theo",
  choose: "Chọn",
  ascending: "A - Z",
  descending: "Z - A",
  filterPrefix: "Lọc (",
  searchPrefix: "Tìm kiếm (",
  resultsSuffix: " kết quả)",

  designName: "Design Name",
  listed: "Đã listing sản phẩm",
  notListed: "Chưa listing sản phẩm",
  removedFromFolder: "Xoá design ",
  removedSuffix: " khỏi folder!",
  removedDescription: "Bạn vẫn có thể tìm kiếm design này tại phần Quản lý Design",
  titleTooLong: `Title phải có độ dài không lớn hơn ${MERCH_TITLE_LIMIT} ký tự.`,

  aiCard: "AI",
  previousImage: "Previous",
  nextImage: "Next",
  title: "Title",
  titlePlaceholder: "Nhập title",
  merchTitle: (length: number) => `Title (${length}/${MERCH_TITLE_LIMIT})`,
  brand: "Brand",
  brandPlaceholder: "Nhập brand",
  bullet1: (length: number) => `Bullet 1 (${length}/256)`,
  bullet1Placeholder: "Nhập bullet 1",
  bullet2: (length: number) => `Bullet 2 (${length}/256)`,
  bullet2Placeholder: "Nhập bullet 2",
  section: "Section",
  sectionPlaceholder: "Nhập section",
  supportTags: "Support Tags",
  supportTagsPlaceholder: "Nhập support tags",
  mainTags: "Main Tags",
  mainTagsPlaceholder: "Nhập main tags",
  description: "Description",
  descriptionPlaceholder: "Nhập description",
  tags: "Tags",
  tagsPlaceholder: "Nhập tags",
  productName: (length: number) => `Product name (${length}/ 255)`,
  productNamePlaceholder: "Product name",
  category: "Category",
  tiktokBrandPlaceholder: "Nhập Brand",
  descriptionGenerator: "Product description generator",
} as const;

/** Marketplace choices of the bulk AI dialog and of the auto-upload panel. */
export const AI_MARKETS = [
  { value: "merch", label: "Merch" },
  { value: "teepublic", label: "Teepublic" },
  { value: "redbubble", label: "Rebubble" },
  { value: "tiktokshop", label: "Tiktokshop" },
] as const;

export const UPLOAD_MARKETS = [
  { value: "merch", label: "Merch" },
  { value: "teepublic", label: "Teepublic" },
  { value: "redbubble", label: "Redbubble" },
  { value: "tiktokshop", label: "TiktokShop" },
] as const;

/** Choices of the listing views' toolbar. */
export const SORT_OPTIONS: { value: SortField; label: string }[] = [
  { value: "id", label: "Thời gian tạo" },
  { value: "design_name", label: "Design Name" },
  { value: "merch_title", label: "Merch Title" },
  { value: "teepublic_title", label: "TeePublic Title" },
  { value: "redbubble_title", label: "RedBubble Title" },
  { value: "tiktokshop_title", label: "Tiktokshop Title" },
];

export const STATUS_OPTIONS: { value: StatusFilter; label: string }[] = [
  { value: "all", label: "Tất cả" },
  { value: "merch_uploaded", label: "Merch đã upload" },
  { value: "merch_not_upload", label: "Merch chưa upload" },
  { value: "teepublic_uploaded", label: "TeePublic đã upload" },
  { value: "teepublic_not_upload", label: "TeePublic chưa upload" },
  { value: "redbubble_uploaded", label: "RedBubble đã upload" },
  { value: "redbubble_not_upload", label: "RedBubble chưa upload" },
  { value: "tiktok_uploaded", label: "Tiktokshop đã upload" },
  { value: "tiktok_not_upload", label: "Tiktokshop chưa upload" },
];

export const SEARCH_OPTIONS: { value: SearchField; label: string }[] = [
  { value: "design_name", label: "Design name" },
  { value: "merch_title", label: "Merch Title" },
  { value: "teepublic_title", label: "TeePublic Title" },
  { value: "redbubble_title", label: "RedBubble Title" },
  { value: "tiktokshop_title", label: "Tiktokshop Title" },
  { value: "merch_brand", label: "Merch Brand" },
  { value: "merch_description", label: "Merch Section" },
  { value: "teepublic_description", label: "Teepublic Description" },
  { value: "redbubble_description", label: "Redbubble Description" },
  { value: "tiktokshop_description", label: "Tiktokshop Description" },
];
