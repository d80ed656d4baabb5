// Texts shown by the shared widgets.
export const widgetTexts = {
  aiPromptMissing: "Không tìm thấy AI Prompt",
  aiPromptMissingWhat:
    "Không tìm thấy AI Prompt hoặc sản phẩm này, nên thông tin hiện có được giữ nguyên. Hãy chọn một AI Prompt khác.",
  aiGenerationFailed: "Tạo thông tin bằng AI không thành công",
  aiGenerationFailedWhat:
    "AI không trả về nội dung nào, nên thông tin hiện có được giữ nguyên. Hãy kiểm tra API Key và AI Prompt rồi thử lại.",
  close: "Close",
  sortAscending: "Tăng dần",
  sortDescending: "Giảm dần",
  hideColumn: "Ẩn",
  pageSeparator: " / ",
  firstPage: "Newest",
  previousPage: "Back",
  nextPage: "Next",
  lastPage: "Oldest",

  productImage: "Ảnh",
  productTitle: "Tên design/sản phẩm",
  productMerch: "Merch",
  productTeepublic: "Teepublic",
  productTiktokshop: "Tiktokshop",
  productRedbubble: "Redbubble",
  productTiktokShopEditable: "TiktokShop",
  productColor: "Color",
  productDetail: "Chi tiết",

  swatchGroupLight: "Light",
  swatchGroupDark: "Dark",
  swatchGroupOther: "Other",

  promptPickerEmpty: "Lựa chọn prompt...",
  promptPickerSearch: "Tìm kiếm prompt...",
  promptPickerNone: "Không tìm thấy prompt.",

  panelPromptLabel: "AI Prompt",
  panelTitle: "Title",
  panelTitlePlaceholder: "Nhập title",
  panelBullet1: "Bullet 1",
  panelBullet1Placeholder: "Nhập bullet 1",
  panelBullet2: "Bullet 2",
  panelBullet2Placeholder: "Nhập bullet 2",
  panelBrand: "Brand",
  panelBrandPlaceholder: "Nhập brand",
  panelDescription: "Description",
  panelDescriptionPlaceholder: "Nhập description",
  panelMainTags: "Main Tags",
  panelMainTagsPlaceholder: "Nhập main tags",
  panelSupportTags: "Support Tags",
  panelSupportTagsPlaceholder: "Nhập support tags",
  panelTags: "Tags",
  panelTagsPlaceholder: "Nhập tags",
  panelAutoSave: "Tự động lưu",
  panelCancel: "Hủy",
  panelCreate: "Tạo",

  profilePickerEmpty: "Lựa chọn antidetect profile...",
  profilePickerSearch: "Tìm kiếm antidetect profile...",
  profilePickerNone: "Không tìm thấy antidetect profile.",

  merchPickerEmpty: "Lựa chọn upload...",
  merchPickerSearch: "Tìm kiếm cài đặt Merch...",
  merchPickerNone: "Không tìm thấy cài đặt.",

  answerHeld: "Thông tin AI chưa được áp dụng",
  answerHeldWhat:
    'Listing đã được sửa hoặc đã đóng trong lúc chờ AI, nên thông tin AI không được ghi đè lên. Mở listing đó và bấm "Áp dụng thông tin AI" nếu muốn dùng.',
  heldNotice:
    "AI trả lời khi listing này đã được sửa hoặc đã đóng, nên thông tin AI chưa được áp dụng.",
  heldApply: "Áp dụng thông tin AI",
  heldDismiss: "Bỏ qua",
} as const;
