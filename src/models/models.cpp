#include "models/models.hpp"

namespace models {

json ProductWithImages::to_json() const {
  static constexpr const char* kFlags[] = {"teepublic_uploaded", "tiktokshop_uploaded",
                                           "merch_uploaded", "redbubble_uploaded"};
  json flat = models::to_json(product);
  json out = json::object();
  auto& members = out.get_ref<json::object_t&>();
  members.reserve(flat.size() + 1);
  for (auto& [key, value] : flat.get_ref<json::object_t&>()) {
    if (key == "teepublic_uploaded" || key == "merch_uploaded" || key == "redbubble_uploaded" ||
        key == "tiktokshop_uploaded") {
      continue;
    }
    // The flags stand together, just before `removed_watermark`, in their own order.
    if (key == "removed_watermark") {
      for (const char* flag : kFlags) members.emplace_back(flag, flat[flag]);
    }
    members.emplace_back(key, std::move(value));
  }
  json list = json::array();
  for (const auto& image : images) list.push_back(models::to_json(image));
  members.emplace_back("images", std::move(list));
  return out;
}

}  // namespace models
