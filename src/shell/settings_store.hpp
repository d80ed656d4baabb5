#pragma once
// The page's key-value store file (".settings.json" in the application data directory): read
// the first time it is used, kept in memory, written when the page saves and at exit.

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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
  // Writes the file now (temporary file, then rename).
  kestrune::Status save();
  // Writes the file back if it was ever opened; nothing to do otherwise.
  kestrune::Status save_if_open();

 private:
  ordered_json& data();  // loads on first use; the caller holds the lock
  kestrune::Status write_locked();

  std::filesystem::path file_;
  std::mutex mutex_;
  std::optional<ordered_json> data_;
};

}  // namespace kestrune::shell
