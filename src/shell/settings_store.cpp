#include "shell/settings_store.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/atomic_file.hpp"
#include "core/json_text.hpp"
#include "core/unique_fd.hpp"

namespace kestrune::shell {
namespace {

// A missing or damaged file reads as an empty store; the next save replaces it.
ordered_json read_store_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto parsed = kestrune::parse_json(text, kestrune::RepeatedMembers::last_wins);
  return parsed && parsed->is_object() ? std::move(*parsed) : ordered_json::object();
}

// The file is replaced by a rename, so a lock on the file itself would be held on a name that
// is gone; the directory stays, and locking it adds no file of its own. Released when dropped.
kestrune::Result<kestrune::UniqueFd> lock_directory_of(const std::filesystem::path& file) {
  auto dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  kestrune::UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return Error{"cannot open " + dir.string() + ": " + std::strerror(errno)};
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return Error{"cannot lock " + dir.string() + ": " + std::strerror(errno)};
  }
  return fd;
}

}  // namespace

ordered_json& SettingsStore::data() {
  if (!data_) data_ = read_store_file(file_);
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
  data()[key] = value;
  note_change(key, std::move(value));
}

bool SettingsStore::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Erased from the file too, even when another window wrote the key after this one read it.
  note_change(key, std::nullopt);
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

void SettingsStore::note_change(const std::string& key, std::optional<ordered_json> value) {
  auto it = std::find_if(changed_.begin(), changed_.end(),
                         [&](const auto& change) { return change.first == key; });
  if (it == changed_.end()) {
    changed_.emplace_back(key, std::move(value));
  } else {
    it->second = std::move(value);
  }
}

kestrune::Status SettingsStore::write_locked() {
  auto held = lock_directory_of(file_);
  if (!held) return std::move(held).take_error();
  ordered_json merged = read_store_file(file_);
  for (const auto& [key, value] : changed_) {
    if (value) {
      merged[key] = *value;
    } else {
      merged.erase(key);
    }
  }
  auto written = kestrune::write_file_atomically(
      file_, merged.dump(2, ' ', false, ordered_json::error_handler_t::replace));
  if (!written) return written;  // the changes stay for the next save
  changed_.clear();
  data_ = std::move(merged);
  return {};
}

}  // namespace kestrune::shell
