#pragma once
// The page's key-value store file (".settings.json" in the application data directory): read
// the first time it is used, kept in memory, written when the page saves and at exit. Several
// windows (each a process of its own) may share the file, so a save writes back only the keys
// this store changed, over what the file holds at that moment.

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace kestrune::shell {

using ordered_json = nlohmann::ordered_json;

inline constexpr const char* kSettingsFileName = ".settings.json";

class SettingsStore {
 public:
  explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

  ordered_json get(const std::string& key);  // null when absent
  void set(const std::string& key, ordered_json value);
  bool erase(const std::string& key);  // whether the key was there
  ordered_json entries();
  // Writes this store's changes into the file now (temporary file, then rename), under a lock
  // that every process saving into the same directory takes; the store then holds what the file
  // holds.
  kestrune::Status save();
  // The same if the store was ever opened; nothing to do otherwise.
  kestrune::Status save_if_open();

 private:
  ordered_json& data();  // loads on first use; the caller holds the lock
  kestrune::Status write_locked();
  void note_change(const std::string& key, std::optional<ordered_json> value);

  std::filesystem::path file_;
  std::mutex mutex_;
  std::optional<ordered_json> data_;
  // The keys set (with their values) or erased (nothing) since the last save, in the order they
  // were first changed, which is the order new keys take in the file.
  std::vector<std::pair<std::string, std::optional<ordered_json>>> changed_;
};

}  // namespace kestrune::shell
