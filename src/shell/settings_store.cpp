#include "shell/settings_store.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/atomic_file.hpp"
#include "core/json_text.hpp"

namespace kestrune::shell {

ordered_json& SettingsStore::data() {
  if (!data_) {
    std::ifstream in(file_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // A missing or damaged file starts an empty store; the next save replaces it.
    auto parsed = kestrune::parse_json(text, kestrune::RepeatedMembers::last_wins);
    data_ = parsed && parsed->is_object() ? std::move(*parsed) : ordered_json::object();
  }
  return *data_;
}

ordered_json SettingsStore::get(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto& d = data();
  auto it = d.find(key);
  return it == d.end() ? ordered_json(nullptr) : *it;
}

void SettingsStore::set(const std::string& key, ordered_json value) {
  std::lock_guard lock(mutex_);
  data()[key] = std::move(value);
}

bool SettingsStore::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  return data().erase(key) > 0;
}

ordered_json SettingsStore::entries() {
  std::lock_guard lock(mutex_);
  return data();
}

kestrune::Status SettingsStore::save() {
  std::lock_guard lock(mutex_);
  data();
  return write_locked();
}

kestrune::Status SettingsStore::save_if_open() {
  std::lock_guard lock(mutex_);
  if (!data_) return {};
  return write_locked();
}

kestrune::Status SettingsStore::write_locked() {
  return kestrune::write_file_atomically(
      file_, data_->dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

}  // namespace kestrune::shell
