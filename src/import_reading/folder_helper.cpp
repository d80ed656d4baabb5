/*
 * Turns a folder tree into groups of file paths, and a CSV list into design entries. The folder
 * side walks the tree recursively, with every level adding to the same Groups map and consulting
 * the same Visits record, and then sorts each group. The CSV side pulls records from a reader one
 * at a time and keeps those whose image exists. Folder errors go back to the caller, while a CSV
 * read error is printed and answered with an empty list.
 */
#include "import_reading/folder_helper.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "core/console.hpp"
#include "core/deleter.hpp"
#include "core/text.hpp"
#include "import_reading/csv_reader.hpp"
#include "models/args/design_import.hpp"

namespace kestrune::import_reading::folder_helper {
namespace {

using kestrune::Error;

// Works byte by byte, so a character of two bytes shows as two question marks.
std::string lossy(const std::string& name) {
  std::string out;
  for (unsigned char c : name) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::string join(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

using FolderId = std::pair<dev_t, ino_t>;

// The folders open on the current path, and how often each folder has been entered. Links may
// reach one folder along many paths without forming a cycle, doubling the work at every level;
// a folder entered this often ends the scan as the system ends a path with too many links.
struct Visits {
  // If each folder holds two links to the next level, the folder six levels down would be entered
  // 2^6 = 64 times, one more than allowed.
  static constexpr int max_entries = 63;
  // Keyed by device and inode, since a link gives the same folder a different path.
  std::set<FolderId> open;
  std::map<FolderId, int> entered;
};

kestrune::Status scan(const std::string& root, const std::string& dir, Groups& groups,
                      Visits& visits, bool at_root) {
  kestrune::Unique<DIR, &::closedir> listing(opendir(dir.c_str()));
  if (!listing) return Error{std::strerror(errno)};
  struct stat self {};
  // Asks the opened listing rather than the path, so the identity belongs to the very folder being
  // read.
  if (fstat(dirfd(listing.get()), &self) != 0) return Error{std::strerror(errno)};
  const FolderId id{self.st_dev, self.st_ino};
  // A folder already open higher up this path is a link cycle: it is not entered again.
  if (visits.open.contains(id)) return {};
  // This count stays when the folder is left, unlike the open set, because it limits repeated work
  // and not nesting.
  if (++visits.entered[id] > Visits::max_entries) return Error{std::strerror(ELOOP)};
  visits.open.insert(id);

  kestrune::Status result;
  for (;;) {
    // readdir returns null both at the end and on failure. Clearing errno each round keeps a value
    // left by the calls below from looking like a read error.
    errno = 0;
    dirent* entry = readdir(listing.get());
    if (!entry) {
      if (errno != 0) result = Error{std::strerror(errno)};
      break;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!kestrune::is_valid_utf8(name)) {
      kestrune::print_error_line("Skipping a file whose name is not UTF-8: " +
                                 lossy(join(dir, name)));
      continue;
    }
    std::string path = join(dir, name);
    struct stat info {};
    // stat follows links, so a link to a folder is descended into like the folder itself.
    bool is_dir = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (is_dir) {
      result = scan(root, path, groups, visits, false);
      // Breaks rather than returns, so the folder is still taken out of the open set below.
      if (!result) break;
      continue;
    }
    std::string key;
    if (at_root) {
      if (name.find(".png") == std::string::npos && name.find(".jpg") == std::string::npos &&
          name.find(".jpeg") == std::string::npos && name.find("webp") == std::string::npos) {
        continue;
      }
      // With the extensions gone, cat.png and cat.jpg both land in the group "cat".
      key = name;
      for (const char* ext : {".png", ".jpg", ".jpeg", ".webp"})
        key = kestrune::erase_all(std::move(key), ext);
    } else {
      // The root goes first, because it contains separators itself and would no longer match once
      // they were erased. With root /in, the folder /in/cats/big gives "catsbig".
      key = dir;
      for (std::string_view part :
           {std::string_view(root), std::string_view("\\"), std::string_view("/")})
        key = kestrune::erase_all(std::move(key), part);
    }
    groups[key].push_back(std::move(path));
  }
  visits.open.erase(id);
  return result;
}

// Reads the designs of a CSV list; the error is why a record cannot be read.
kestrune::Result<std::vector<models::DesignFiles>> read_designs(csv_reader::CsvFile& file) {
  auto text = file.read();
  if (!text) return std::move(text).take_error();
  auto& reader = *text;
  // The header's content is dropped, but as the first record it sets the width the reader demands
  // of all later rows. An empty file passes through here and yields an empty list.
  auto header = reader.next();
  if (!header) return std::move(header).take_error();
  std::vector<models::DesignFiles> designs;
  for (;;) {
    auto record = reader.next();
    if (!record) return std::move(record).take_error();
    if (!*record) return designs;
    const auto& fields = **record;
    if (fields.size() < 3) {
      return Error{"a record needs a title, an image and a colour (line " +
                   std::to_string(reader.line()) + ")"};
    }
    // With an error code the check does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code ec;
    if (!std::filesystem::exists(fields[1], ec)) {
      kestrune::print_error_line("File does not exist: " + fields[1]);
      continue;
    }
    // The row's order is title, image, colour, while the entry takes the image first, as a list of
    // one path.
    designs.push_back({{fields[1]}, fields[0], fields[2]});
  }
}

}  // namespace

kestrune::Status scan_import_folder(const std::string& root, const std::string& dir,
                                    Groups& groups) {
  Visits visits;
  // Both paths are normalised as text, without touching the disk, so /in/a/.. and /in/ count as
  // the same folder.
  return scan(root, dir, groups, visits,
              std::filesystem::path(dir).lexically_normal() ==
                  std::filesystem::path(root).lexically_normal());
}

kestrune::Result<std::vector<models::FolderFiles>> import_product_from_folder(
    const models::FolderPathArgs& args) {
  Groups groups;
  if (auto scanned = scan_import_folder(args.folder_path, args.folder_path, groups); !scanned) {
    return Error{"Error scanning folder: " + scanned.error()};
  }
  std::vector<models::FolderFiles> out;
  out.reserve(groups.size());
  for (auto& [key, paths] : groups) {
    // Listing order is not fixed, so sorting makes a group's paths come out the same on each run.
    // The order of the groups themselves stays that of the unordered map.
    std::sort(paths.begin(), paths.end());
    out.push_back({key, std::move(paths)});
  }
  return out;
}

std::vector<models::DesignFiles> import_designs_from_file(const models::FilePathArgs& args) {
  auto file = csv_reader::CsvFile::open(args.file_path);
  // A file that cannot be opened gives an empty list without a message, unlike a record that
  // cannot be read.
  if (!file) return {};
  kestrune::print_line("File path: " + args.file_path);
  auto designs = read_designs(*file);
  if (!designs) {
    // One unreadable record discards the designs gathered before it too, so a caller never
    // receives part of a list.
    kestrune::print_error_line("Error reading record: " + designs.error());
    return {};
  }
  return std::move(*designs);
}

}  // namespace kestrune::import_reading::folder_helper
