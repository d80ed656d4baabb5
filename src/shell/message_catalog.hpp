#pragma once
// Translations read from a compiled gettext catalogue (a .mo file) of one language, whatever
// the process's own locale: the window labels the web view's editing menu in Vietnamese, like
// the page, from the system's GTK catalogue when it is installed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::shell {

class MessageCatalog {
 public:
  // The catalogue held in `bytes`; one that is damaged or of another format translates nothing.
  explicit MessageCatalog(std::string bytes);
  // The catalogue in the file at `path`; a missing or unreadable file translates nothing.
  static MessageCatalog read(const std::filesystem::path& path);

  // The translation of `id` in `context` (none when empty), when the catalogue has one.
  std::optional<std::string> translate(std::string_view id, std::string_view context = {}) const;

 private:
  std::optional<uint32_t> word(size_t offset) const;
  // Entry `index` of the table of strings at `table`, without its trailing NUL.
  std::optional<std::string_view> entry(uint32_t table, uint32_t index) const;

  std::string bytes_;
  bool usable_ = false;
  bool swapped_ = false;  // written with the other byte order
  uint32_t count_ = 0;
  uint32_t originals_ = 0;
  uint32_t translations_ = 0;
};

}  // namespace kestrune::shell
