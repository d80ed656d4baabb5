/*
 * Builds import candidates from two kinds of source, a directory tree and a CSV list. The tree is
 * walked recursively into a map from group key to paths, whose entries are then sorted and moved
 * into the result; a scan error discards what was gathered. The CSV text is loaded whole and read
 * record by record, with the header fixing the field count that later records must match. Text
 * that is not UTF-8 is reported on stderr: a file name is skipped, a CSV field empties the list.
 */
#include "helpers/folder_helper.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "core/text.hpp"

namespace helpers::folder_helper {
namespace {

using kestrune::Error;

// The search resumes where the last match was cut, so "a.png.png" loses both extensions and
// becomes "a". An empty `part` has to return early: it would be found at the same place for ever
// while erasing nothing.
void erase_all(std::string& text, std::string_view part) {
  if (part.empty()) return;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

// Works on bytes, so a broken or multi-byte character gives one '?' per byte. The unsigned loop
// variable matters: as a signed char, bytes from 0x80 up would be negative and pass the test.
std::string lossy(const std::string& name) {
  std::string out;
  for (unsigned char c : name) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::string join(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

using Ancestors = std::set<std::pair<dev_t, ino_t>>;

// `ancestors` holds the device and inode of the folders open on the current path, not of all
// folders seen. Each call removes its own entry at the end, so a folder reached by two separate
// links is scanned under both paths. A failed subfolder scan leaves the loop by `break` so that
// this removal still happens.
kestrune::Status scan(const std::string& root, const std::string& dir, Groups& groups,
                      Ancestors& ancestors, bool at_root) {
  std::unique_ptr<DIR, DirCloser> listing(opendir(dir.c_str()));
  if (!listing) return Error{std::strerror(errno)};
  struct stat self {};
  if (fstat(dirfd(listing.get()), &self) != 0) return Error{std::strerror(errno)};
  // A folder already open higher up this path is a link cycle: it is not entered again.
  if (!ancestors.insert({self.st_dev, self.st_ino}).second) return {};

  kestrune::Status result;
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared on every round because calls in the loop body, such as stat, may have set it.
    errno = 0;
    dirent* entry = readdir(listing.get());
    if (!entry) {
      if (errno != 0) result = Error{std::strerror(errno)};
      break;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!kestrune::is_valid_utf8(name)) {
      std::cerr << "Skipping a file whose name is not UTF-8: " << lossy(join(dir, name))
                << std::endl;
      continue;
    }
    std::string path = join(dir, name);
    struct stat info {};
    // stat follows links, so a link to a folder is entered like a folder; this is what makes the
    // cycle check necessary.
    bool is_dir = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (is_dir) {
      result = scan(root, path, groups, ancestors, false);
      if (!result) break;
      continue;
    }
    std::string key;
    if (at_root) {
      if (name.find(".png") == std::string::npos && name.find(".jpg") == std::string::npos &&
          name.find(".jpeg") == std::string::npos && name.find("webp") == std::string::npos) {
        continue;
      }
      key = name;
      // "front.png" and "front.jpg" both become "front" and so land in one group.
      for (const char* ext : {".png", ".jpg", ".jpeg", ".webp"}) erase_all(key, ext);
    } else {
      // With root "/in", files in "/in/shirts/red" get the key "shirtsred". The file's own name
      // plays no part, so a subfolder's direct files share one group.
      key = dir;
      erase_all(key, root);
      erase_all(key, "\\");
      erase_all(key, "/");
    }
    groups[key].push_back(std::move(path));
  }
  ancestors.erase({self.st_dev, self.st_ino});
  return result;
}

// A CSV reader that keeps every field exactly as written: comma separated, double quotes with
// "" for a quote inside, records ending at CR, LF or CR LF. Blank lines are skipped.
class CsvReader {
 public:
  explicit CsvReader(std::string text) : text_(std::move(text)) {}

  // False at the end of the text.
  bool next(std::vector<std::string>& record) {
    record.clear();
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
    if (pos_ >= text_.size()) return false;
    std::string field;
    bool quoted = false;
    for (; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      if (quoted) {
        // A doubled quote must be tested before a closing one. The text "a ""b"", c",d gives two
        // fields: a "b", c and then d.
        if (c == '"' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          field += '"';
          ++pos_;
        } else if (c == '"') {
          quoted = false;
        } else {
          field += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        record.push_back(std::move(field));
        // A moved-from string has unspecified content, so it is emptied before the next field is
        // built.
        field.clear();
      } else if (c == '\n' || c == '\r') {
        if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        break;
      } else {
        field += c;
      }
    }
    // The last field has no comma after it and is added here, also when the text ends without a
    // line break.
    record.push_back(std::move(field));
    ++line_;
    return true;
  }
  // Counts the records returned so far, header included; blank lines and line breaks inside quotes
  // do not advance it.
  size_t line() const { return line_; }

 private:
  std::string text_;
  size_t pos_ = 0;
  size_t line_ = 0;
};

// Every field of a record must be UTF-8; otherwise the record cannot be read.
bool all_utf8(const std::vector<std::string>& record, size_t line) {
  for (const auto& field : record) {
    if (!kestrune::is_valid_utf8(field)) {
      std::cerr << "Error reading record: invalid UTF-8 in a field (line " << line << ")"
                << std::endl;
      return false;
    }
  }
  return true;
}

}  // namespace

kestrune::Status scan_import_folder(const std::string& root, const std::string& dir,
                                    Groups& groups) {
  Ancestors ancestors;
  return scan(root, dir, groups, ancestors,
              std::filesystem::path(dir).lexically_normal() ==
                  std::filesystem::path(root).lexically_normal());
}

kestrune::Result<std::vector<models::FolderFiles>> import_product_from_folder(
    const std::string& folder_path) {
  Groups groups;
  if (auto scanned = scan_import_folder(folder_path, folder_path, groups); !scanned) {
    return Error{"Error scanning folder: " + scanned.error()};
  }
  std::vector<models::FolderFiles> out;
  out.reserve(groups.size());
  for (auto& [key, paths] : groups) {
    // readdir promises no order, so sorting makes each group's paths repeatable. The order of the
    // groups themselves still follows the hash map.
    std::sort(paths.begin(), paths.end());
    out.push_back({key, std::move(paths)});
  }
  return out;
}

std::vector<models::DesignFiles> import_designs_from_file(const std::string& file_path) {
  std::ifstream in(file_path, std::ios::binary);
  if (!in) return {};
  std::cout << "File path: " << file_path << std::endl;
  std::stringstream buffer;
  buffer << in.rdbuf();
  CsvReader reader(buffer.str());

  std::vector<std::string> record;
  if (!reader.next(record)) return {};
  if (!all_utf8(record, reader.line())) return {};
  const size_t width = record.size();
  std::vector<models::DesignFiles> designs;
  while (reader.next(record)) {
    if (record.size() != width) {
      std::cerr << "Error reading record: found record with " << record.size()
                << " fields, but the previous record has " << width << " fields (line "
                << reader.line() << ")" << std::endl;
      return {};
    }
    if (!all_utf8(record, reader.line())) return {};
    // Guards the indexing of fields 0 to 2 below, since the record's size is already known to
    // equal `width`.
    if (width < 3) {
      std::cerr << "Error reading record: a record needs a title, an image and a colour (line "
                << reader.line() << ")" << std::endl;
      return {};
    }
    std::error_code ec;
    if (!std::filesystem::exists(record[1], ec)) {
      std::cerr << "File does not exist: " << record[1] << std::endl;
      continue;
    }
    designs.push_back({{record[1]}, record[0], record[2]});
  }
  return designs;
}

}  // namespace helpers::folder_helper
