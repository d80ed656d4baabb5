#include "imaging/find_and_remove_duplicate_design.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/console.hpp"
#include "core/deleter.hpp"
#include "core/libcrypto.hpp"
#include "core/text.hpp"
#include "core/unique_fd.hpp"
#include "imaging/worker_threads.hpp"
#include "models/args/images.hpp"

namespace kestrune::imaging::find_and_remove_duplicate_design {
namespace {

using kestrune::Error;
using kestrune::Result;
using kestrune::Status;

// Reads are larger than the digest's blocks to keep system calls off the profile; memory
// still does not grow with the file.
constexpr size_t read_size = 64 * 1024;
// Of a file whose size another file shares, only this first part is hashed at first; the
// whole file is read only when another file of that size also begins the same way.
constexpr uintmax_t kHeadBytes = 64 * 1024;
constexpr uintmax_t kWholeFile = std::numeric_limits<uintmax_t>::max();

// A regular file of the folder, with its size when it was listed.
struct Listed {
  std::filesystem::path path;
  uintmax_t size = 0;
};

// What tells that a file is still the one that was read. The change time is there because a
// writer can put the modification time back, but not the change time.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static Identity of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  }
  bool operator==(const Identity& other) const {
    auto same_time = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size &&
           same_time(modified, other.modified) && same_time(changed, other.changed);
  }
};

using Digest = kestrune::libcrypto::DigestContext;

struct Hashed {
  std::string digest;  // of every byte read so far
  Identity identity;   // what the file was when it was first opened
  Digest state;        // the digest before its end, to go on reading from where it stopped
};

// Room for two blocks, one set per thread for the whole run: a fresh buffer of this size for
// each file would be mapped, zeroed and unmapped every time, and in a process with many
// threads each unmapping interrupts the other cores.
unsigned char* read_blocks() {
  thread_local const auto blocks = std::make_unique_for_overwrite<unsigned char[]>(2 * read_size);
  return blocks.get();
}

std::function<void(const std::filesystem::path&)>& before_removal() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

// The regular files directly in the folder, in the order the file system lists them, with
// their sizes. The sizes are read on every core, by name within the open folder.
Result<std::vector<Listed>> list_files(const std::filesystem::path& folder) {
  kestrune::Unique<DIR, &::closedir> dir(::opendir(folder.c_str()));
  if (!dir) return Error{"Failed to read directory: " + std::string(std::strerror(errno))};
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) names.emplace_back(name);
  }
  std::vector<std::optional<uintmax_t>> sizes(names.size());
  std::atomic<size_t> next{0};
  run_workers(names.size(), [&] {
    for (size_t k; (k = next.fetch_add(1)) < names.size();) {
      struct stat info {};
      if (::fstatat(::dirfd(dir.get()), names[k].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(info.st_mode))
        sizes[k] = static_cast<uintmax_t>(info.st_size);
    }
  });
  std::vector<Listed> files;
  for (size_t k = 0; k < names.size(); ++k)
    if (sizes[k]) files.push_back({folder / names[k], *sizes[k]});
  return files;
}

// Hashes the file's bytes from `from` on, at most `limit` of them (all when fewer), going on
// from `earlier` when given. The identity is what the file was when it was opened: a change
// made while or after it is read shows in its modification time.
Result<Hashed> hash_file(const std::filesystem::path& path, uintmax_t limit, Hashed earlier = {},
                         uintmax_t from = 0) {
  kestrune::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return Error{"Failed to open file " + path.string() + ": " + std::strerror(errno)};
  const std::string unreadable = "Failed to read file " + path.string() + ": ";
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Error{unreadable + std::strerror(errno)};
  auto crypto = kestrune::libcrypto::calls();
  if (!crypto) return crypto;
  const auto& c = **crypto;
  Digest ctx = std::move(earlier.state);
  if (!ctx) {
    ctx.reset(c.md_ctx_new());
    if (!ctx || c.digest_init_ex(ctx.get(), c.sha256(), nullptr) != 1)
      return Error{"cannot start a SHA-256 digest"};
  }
  unsigned char* const buffer = read_blocks();
  for (uintmax_t at = from, left = limit; left > 0;) {
    ssize_t n =
        ::pread(fd.get(), buffer, std::min<uintmax_t>(read_size, left), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{unreadable + std::strerror(errno)};
    if (n == 0) break;
    c.digest_update(ctx.get(), buffer, static_cast<size_t>(n));
    at += static_cast<uintmax_t>(n);
    left -= static_cast<uintmax_t>(n);
  }
  // The digest of what was read is taken from a copy, so that reading may go on later.
  Digest ending(c.md_ctx_new());
  if (!ending || c.md_ctx_copy_ex(ending.get(), ctx.get()) != 1)
    return Error{"cannot copy a SHA-256 digest"};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  c.digest_final_ex(ending.get(), digest, &length);
  Identity identity = from == 0 ? Identity::of(info) : earlier.identity;
  return Hashed{hex_text(digest, length), identity, std::move(ctx)};
}

// `hash` of every position of `which`, in the same order; or the error of the first of them,
// in listing order, that failed.
template <class Hash>
Result<std::vector<Hashed>> hash_each(const std::vector<size_t>& which, Hash hash) {
  std::vector<std::optional<Result<Hashed>>> digests(which.size());
  std::atomic<size_t> next{0};
  run_workers(which.size(), [&] {
    for (size_t k; (k = next.fetch_add(1)) < which.size();) digests[k] = hash(k);
  });
  std::vector<Hashed> out;
  out.reserve(which.size());
  for (auto& digest : digests) {
    if (!*digest) return std::move(*digest);
    out.push_back(std::move(digest->value()));
  }
  return out;
}

// The positions of `which` whose key another position of `which` shares, in the same order.
template <class KeyOf>
std::vector<size_t> sharing_a_key(const std::vector<size_t>& which, KeyOf key_of) {
  std::unordered_map<std::invoke_result_t<KeyOf, size_t>, size_t> counts;
  for (size_t i : which) ++counts[key_of(i)];
  std::vector<size_t> out;
  for (size_t i : which)
    if (counts[key_of(i)] > 1) out.push_back(i);
  return out;
}

// What each file's content is known by: its size and the digest of all of it, for the files
// of `which` that may have a copy; empty for the others and for a file that has none. Files
// are compared by their first part first, and only files equal so far are read whole: the same
// copies are found as by hashing every file in full, reading far less. The identity is the one
// the file had when it was first opened.
struct Contents {
  std::vector<std::string> keys;
  std::vector<Identity> identities;
};

Result<Contents> hash_in_stages(const std::vector<Listed>& files,
                                const std::vector<size_t>& which) {
  auto heads =
      hash_each(which, [&](size_t k) { return hash_file(files[which[k]].path, kHeadBytes); });
  if (!heads) return heads;

  Contents contents{std::vector<std::string>(files.size()), std::vector<Identity>(files.size())};
  std::vector<Hashed*> head_of(files.size(), nullptr);
  std::vector<size_t> larger;
  for (size_t k = 0; k < which.size(); ++k) {
    size_t i = which[k];
    // The size the file had when it was opened, not when it was listed: what was read.
    const Identity& opened = (*heads)[k].identity;
    contents.identities[i] = opened;
    contents.keys[i] = std::to_string(opened.size) + ":" + (*heads)[k].digest;
    head_of[i] = &(*heads)[k];
    if (static_cast<uintmax_t>(opened.size) > kHeadBytes) larger.push_back(i);
  }
  // A larger file's key so far names only its first part: those that share it are read on to
  // their end, the others have no copy.
  auto same_head = sharing_a_key(larger, [&](size_t i) { return contents.keys[i]; });
  for (size_t i : larger) contents.keys[i].clear();
  auto wholes = hash_each(same_head, [&](size_t k) {
    size_t i = same_head[k];
    return hash_file(files[i].path, kWholeFile, std::move(*head_of[i]), kHeadBytes);
  });
  if (!wholes) return wholes;
  for (size_t k = 0; k < same_head.size(); ++k) {
    size_t i = same_head[k];
    contents.keys[i] = std::to_string(contents.identities[i].size) + ":" + (*wholes)[k].digest;
  }
  return contents;
}

// An open file and what it was when it was opened.
struct OpenFile {
  kestrune::UniqueFd fd;
  Identity identity;
};

Result<OpenFile> open_file(const std::filesystem::path& path) {
  kestrune::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return Error{"Failed to open file " + path.string() + ": " + std::strerror(errno)};
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0)
    return Error{"Failed to read file " + path.string() + ": " + std::strerror(errno)};
  return OpenFile{std::move(fd), Identity::of(info)};
}

// Up to `length` bytes from `at` on, fewer only where the file ends; -1 on a read error.
ssize_t read_block(int fd, unsigned char* into, size_t length, off_t at) {
  size_t got = 0;
  while (got < length) {
    ssize_t n = ::pread(fd, into + got, length - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Whether the two files hold the same bytes from their start to their end. Reading stops at
// the first difference.
Result<bool> same_bytes(const OpenFile& a, const std::filesystem::path& a_path, const OpenFile& b,
                        const std::filesystem::path& b_path) {
  unsigned char* const a_block = read_blocks();
  unsigned char* const b_block = a_block + read_size;
  auto unreadable = [](const std::filesystem::path& path) {
    return Error{"Failed to read file " + path.string() + ": " + std::strerror(errno)};
  };
  for (off_t at = 0;;) {
    ssize_t a_got = read_block(a.fd.get(), a_block, read_size, at);
    if (a_got < 0) return unreadable(a_path);
    ssize_t b_got = read_block(b.fd.get(), b_block, read_size, at);
    if (b_got < 0) return unreadable(b_path);
    if (a_got != b_got || std::memcmp(a_block, b_block, static_cast<size_t>(a_got)) != 0)
      return false;
    if (static_cast<size_t>(a_got) < read_size) return true;
    at += a_got;
  }
}

// Two files of the same size compared byte for byte: whether they are equal, and what each was
// when it was opened.
struct ComparedPair {
  bool equal = false;
  Identity first;
  Identity second;
};

Result<ComparedPair> compare_pair(const std::filesystem::path& first,
                                  const std::filesystem::path& second) {
  auto a = open_file(first);
  if (!a) return a;
  auto b = open_file(second);
  if (!b) return b;
  auto equal = same_bytes(*a, first, *b, second);
  if (!equal) return equal;
  return ComparedPair{*equal, a->identity, b->identity};
}

// The positions of the files of each size that more than one file has, each group in listing
// order. A file whose size no other file has cannot have a copy and is never read.
std::vector<std::vector<size_t>> groups_of_equal_size(const std::vector<Listed>& files) {
  std::unordered_map<uintmax_t, size_t> group_of_size;
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < files.size(); ++i) {
    auto [at, added] = group_of_size.emplace(files[i].size, groups.size());
    if (added) groups.emplace_back();
    groups[at->second].push_back(i);
  }
  std::erase_if(groups, [](const auto& group) { return group.size() < 2; });
  return groups;
}

// For each file that repeats an earlier file of the listing, the position of the first file
// with that content (the one kept); and what each file read was when it was opened. Two files
// alone in their size are compared directly; larger groups are hashed, which needs one reading
// of each file instead of one per pair.
struct Copies {
  std::vector<std::optional<size_t>> kept;
  std::vector<Identity> identities;
};

Result<Copies> find_copies(const std::vector<Listed>& files) {
  std::vector<std::pair<size_t, size_t>> pairs;
  std::vector<size_t> in_larger_groups;
  for (const auto& group : groups_of_equal_size(files)) {
    if (group.size() == 2)
      pairs.emplace_back(group[0], group[1]);
    else
      in_larger_groups.insert(in_larger_groups.end(), group.begin(), group.end());
  }
  std::sort(in_larger_groups.begin(), in_larger_groups.end());

  std::vector<std::optional<Result<ComparedPair>>> compared(pairs.size());
  std::atomic<size_t> next{0};
  run_workers(pairs.size(), [&] {
    for (size_t k; (k = next.fetch_add(1)) < pairs.size();)
      compared[k] = compare_pair(files[pairs[k].first].path, files[pairs[k].second].path);
  });
  Copies copies{std::vector<std::optional<size_t>>(files.size()),
                std::vector<Identity>(files.size())};
  for (size_t k = 0; k < pairs.size(); ++k) {
    auto& pair = *compared[k];
    if (!pair) return std::move(pair);
    auto [first, second] = pairs[k];
    copies.identities[first] = pair->first;
    copies.identities[second] = pair->second;
    if (pair->equal) copies.kept[second] = first;
  }

  auto contents = hash_in_stages(files, in_larger_groups);
  if (!contents) return contents;
  std::unordered_map<std::string_view, size_t> first_with;
  for (size_t i : in_larger_groups) {
    copies.identities[i] = contents->identities[i];
    const std::string& key = contents->keys[i];
    if (key.empty()) continue;
    auto [first, added] = first_with.emplace(key, i);
    if (!added) copies.kept[i] = first->second;
  }
  return copies;
}

bool same_identity(int fd, const Identity& expected) {
  struct stat now {};
  return ::fstat(fd, &now) == 0 && Identity::of(now) == expected;
}

// Whether `copy` still repeats `kept` byte for byte, just before it is removed: both are still
// the files that were read (same device, inode, size, modification and change time), their
// bytes are equal now, nothing wrote to them while they were compared, and the copy's name
// still leads to the file compared. Anything else leaves both files in place.
bool still_a_copy(const std::filesystem::path& kept, const Identity& kept_was,
                  const std::filesystem::path& copy, const Identity& copy_was) {
  auto a = open_file(kept);
  auto b = open_file(copy);
  if (!a || !b || !(a->identity == kept_was) || !(b->identity == copy_was)) return false;
  auto equal = same_bytes(*a, kept, *b, copy);
  if (!equal || !*equal) return false;
  struct stat named {};
  return same_identity(a->fd.get(), kept_was) && same_identity(b->fd.get(), copy_was) &&
         ::lstat(copy.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         named.st_dev == copy_was.device && named.st_ino == copy_was.inode;
}

}  // namespace

Result<std::string> calculate_hash(const std::filesystem::path& path) {
  auto hashed = hash_file(path, kWholeFile);
  if (!hashed) return hashed;
  return std::move(hashed->digest);
}

void set_before_removal_hook(std::function<void(const std::filesystem::path&)> hook) {
  before_removal() = std::move(hook);
}

Status remove_duplicate_files(const models::InputFolderArgs& args) {
  auto files = list_files(args.input_folder);
  if (!files) return files;
  auto copies = find_copies(*files);
  if (!copies) return copies;
  for (size_t i = 0; i < files->size(); ++i) {
    if (!copies->kept[i]) continue;
    size_t kept = *copies->kept[i];
    const auto& path = (*files)[i].path;
    if (before_removal()) before_removal()(path);
    if (!still_a_copy((*files)[kept].path, copies->identities[kept], path, copies->identities[i])) {
      kestrune::print_error_line("Not removed, changed since it was hashed: " +
                                 kestrune::quoted(path.string()));
      continue;
    }
    std::error_code ec;
    if (!std::filesystem::remove(path, ec) && ec)
      return Error{"Failed to remove file " + path.string() + ": " + ec.message()};
    kestrune::print_line("Removed duplicate file: " + kestrune::quoted(path.string()));
  }
  return {};
}

}  // namespace kestrune::imaging::find_and_remove_duplicate_design
