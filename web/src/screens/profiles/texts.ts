export const profilesTexts = {
  heading: "Quản lý Profiles",
  sync: "Đồng bộ",
  genlogin: "Genlogin",
  gpm: "GPM",
  omni: "Omni",
  columnId: "ID",
  columnName: "Profile Name",
  columnManager: "Antidetect Name",
  columnProfileId: "Antidetect Profile Id",
  columnCreatedAt: "Created At",
  start: "Bật",
  starting: "Đang bật",
  startFailed: "Không thể khởi động profile!",
  startFailedWhat:
    "Ứng dụng antidetect giữ profile này không khởi động được nó. Hãy mở ứng dụng đó rồi bấm Bật lại.",
  remove: "Xoá",
  syncedGenlogin: "Đồng bộ thành công Genlogin Profiles!",
  syncedGpm: "Đồng bộ thành công GPM Profiles!",
  syncedOmnilogin: "Đồng bộ thành công Omnilogin Profiles!",
  syncFailed: (manager: string) => `Đồng bộ ${manager} Profiles không thành công`,
  syncUnread: "Không đọc được danh sách profile từ ứng dụng antidetect, nên chưa lưu profile nào.",
  syncPartly: (stored: number, listed: number) =>
    `Chỉ lưu được ${stored}/${listed} profile; các profile còn lại chưa được lưu. Hãy đồng bộ lại.`,
  emptyNoManager:
    "GPM, Genlogin chưa được khởi động. Vui lòng khởi động để có thể đồng bộ Antidetect Profile",
  emptyTitle: "Đồng bộ danh sách profile từ GPM, Genlogin, Omnilogin",
  emptyText: "Danh sách antidetect profile đang trống, khởi động ứng dụng GPM, Genlogin và đồng bộ",
} as const;
