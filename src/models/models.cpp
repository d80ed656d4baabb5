/*
 * Builds the JSON of the two composite answers that have no field table of their own. A product
 * with images goes through one ordered visitor for both its tree and its direct text, so the two
 * forms share one key order; the settings answer is the plain row with one more key at its end.
 */
#include "models/models.hpp"

#include <string_view>

namespace kestrune::models {

namespace {

bool is_uploaded_flag(std::string_view name) {
  return name == "teepublic_uploaded" || name == "merch_uploaded" || name == "redbubble_uploaded" ||
         name == "tiktokshop_uploaded";
}

// Calls `visit(name, value)` for the product's fields in the order of the answer with images:
// the uploaded flags stand together, just before `removed_watermark`, in their own order.
template <class Visit>
void visit_in_answer_order(const Product& p, Visit&& visit) {
  for_each_field<Product>([&](const auto& fld) {
    if (is_uploaded_flag(fld.name)) return;
    // The flags are emitted when the walk reaches this name, so renaming or dropping that field
    // would lose all four from the answer.
    if (std::string_view(fld.name) == "removed_watermark") {
      visit("teepublic_uploaded", p.teepublic_uploaded);
      visit("tiktokshop_uploaded", p.tiktokshop_uploaded);
      visit("merch_uploaded", p.merch_uploaded);
      visit("redbubble_uploaded", p.redbubble_uploaded);
    }
    visit(fld.name, p.*(fld.member));
  });
}

}  // namespace

json SettingRead::to_json() const {
  json out = models::to_json(setting);
  // An explicit null keeps the key present when there is nothing to report.
  out["keys_unavailable"] = keys_unavailable ? models::to_json(*keys_unavailable) : json();
  return out;
}

json ProductWithImages::to_json() const {
  json out = json::object();
  auto& members = out.get_ref<json::object_t&>();
  // One more than the product's fields, for `images`.
  members.reserve(std::tuple_size_v<decltype(Product::fields())> + 1);
  visit_in_answer_order(product, [&](const char* name, const auto& value) {
    members.emplace_back(name, Codec<std::decay_t<decltype(value)>>::to_json(value));
  });
  json list = json::array();
  for (const auto& image : images) list.push_back(models::to_json(image));
  members.emplace_back("images", std::move(list));
  return out;
}

void write_json(JsonWriter& w, const ProductWithImages& p) {
  w.raw('{');
  visit_in_answer_order(p.product, [&](const char* name, const auto& value) {
    w.key(name);
    write_value(w, value);
    // The comma needs no condition, because `images` follows the last field.
    w.raw(',');
  });
  w.key("images");
  w.raw('[');
  for (size_t i = 0; i < p.images.size(); ++i) {
    if (i) w.raw(',');
    write_json(w, p.images[i]);
  }
  w.raw("]}");
}

}  // namespace kestrune::models
