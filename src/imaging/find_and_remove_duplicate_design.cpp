#include "imaging/find_and_remove_duplicate_design.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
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
// Of a file whose size two others share, only this first part is read at first, and known by a
// quick hash; the whole file is read only when another file of that size begins the same way.
// Files of one size that differ mostly differ in their first bytes already.
constexpr size_t kHeadBytes = 4 * 1024;
// The first stretch two files of one size are compared on.
constexpr size_t kFirstCompare = 4 * 1024;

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

// A file's content so far as it is known, and what the file was when it was opened.
struct Known {
  std::string key;
  Identity identity;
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

Error unreadable(const std::filesystem::path& path) {
  return Error{"Failed to read file " + path.string() + ": " + std::strerror(errno)};
}

// The SHA-256 digest of every byte of the file, in hexadecimal.
Result<Known> hash_file(const std::filesystem::path& path) {
  auto file = open_file(path);
  if (!file) return std::move(file).take_error();
  auto crypto = kestrune::libcrypto::calls();
  if (!crypto) return std::move(crypto).take_error();
  const auto& c = **crypto;
  kestrune::libcrypto::DigestContext ctx(c.md_ctx_new());
  if (!ctx || c.digest_init_ex(ctx.get(), c.sha256(), nullptr) != 1)
    return Error{"cannot start a SHA-256 digest"};
  unsigned char* const buffer = read_blocks();
  for (off_t at = 0;;) {
    ssize_t n = read_block(file->fd.get(), buffer, read_size, at);
    if (n < 0) return unreadable(path);
    c.digest_update(ctx.get(), buffer, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < read_size) break;
    at += n;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  c.digest_final_ex(ctx.get(), digest, &length);
  return Known{hex_text(digest, length), file->identity};
}

// The file's size when it was opened and a quick hash of its first part. Files that differ
// there cannot be copies; files that agree are read whole before anything is decided.
Result<Known> hash_head(const std::filesystem::path& path) {
  auto file = open_file(path);
  if (!file) return std::move(file).take_error();
  unsigned char* const buffer = read_blocks();
  ssize_t n = read_block(file->fd.get(), buffer, kHeadBytes, 0);
  if (n < 0) return unreadable(path);
  std::string_view head(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  return Known{std::to_string(file->identity.size) + ":" +
                   std::to_string(std::hash<std::string_view>{}(head)),
               file->identity};
}

// `hash` of every position of `which`, in the same order; or the error of the first of them,
// in listing order, that failed.
template <class Hash>
Result<std::vector<Known>> hash_each(const std::vector<size_t>& which, Hash hash) {
  std::vector<std::optional<Result<Known>>> digests(which.size());
  std::atomic<size_t> next{0};
  run_workers(which.size(), [&] {
    for (size_t k; (k = next.fetch_add(1)) < which.size();) digests[k] = hash(k);
  });
  std::vector<Known> out;
  out.reserve(which.size());
  for (auto& digest : digests) {
    if (!*digest) return std::move(*digest).take_error();
    out.push_back(std::move(digest->value()));
  }
  return out;
}

// Whether the two files hold the same bytes from their start to their end. Reading stops at
// the first difference; files of one size that differ mostly differ at once, so the first read
// is a small one.
Result<bool> same_bytes(const OpenFile& a, const std::filesystem::path& a_path, const OpenFile& b,
                        const std::filesystem::path& b_path) {
  unsigned char* const a_block = read_blocks();
  unsigned char* const b_block = a_block + read_size;
  for (off_t at = 0;;) {
    const size_t wanted = at == 0 ? kFirstCompare : read_size;
    ssize_t a_got = read_block(a.fd.get(), a_block, wanted, at);
    if (a_got < 0) return unreadable(a_path);
    ssize_t b_got = read_block(b.fd.get(), b_block, wanted, at);
    if (b_got < 0) return unreadable(b_path);
    if (a_got != b_got || std::memcmp(a_block, b_block, static_cast<size_t>(a_got)) != 0)
      return false;
    if (static_cast<size_t>(a_got) < wanted) return true;
    at += a_got;
  }
}

// Files of one size sorted by content, byte for byte: for each file that repeats an earlier
// file of the set, the position of that one; and what each file was when it was opened. Each
// file is compared with the first file of each content seen so far.
struct Sorted {
  std::vector<std::optional<size_t>> kept;
  std::vector<Identity> identities;
};

Result<Sorted> sort_by_content(const std::vector<Listed>& files, const std::vector<size_t>& set) {
  std::vector<OpenFile> open;
  open.reserve(set.size());
  for (size_t i : set) {
    auto file = open_file(files[i].path);
    if (!file) return std::move(file).take_error();
    open.push_back(std::move(*file));
  }
  Sorted sorted{std::vector<std::optional<size_t>>(set.size()), {}};
  std::vector<size_t> firsts;
  for (size_t k = 0; k < set.size(); ++k) {
    for (size_t f : firsts) {
      auto equal = same_bytes(open[f], files[set[f]].path, open[k], files[set[k]].path);
      if (!equal) return std::move(equal).take_error();
      if (*equal) {
        sorted.kept[k] = set[f];
        break;
      }
    }
    if (!sorted.kept[k]) firsts.push_back(k);
    sorted.identities.push_back(open[k].identity);
  }
  return sorted;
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

// Files that may hold one content, each set in listing order: two files alone in their size,
// and, where more files share a size, those whose first parts also agree. Sets of up to this
// many files are compared byte for byte; larger ones are digested, which reads each file once
// instead of once for each content it is compared with.
constexpr size_t kComparedSet = 8;

struct Candidates {
  std::vector<std::vector<size_t>> compared;
  std::vector<size_t> digested;  // in listing order
};

Result<Candidates> candidates(const std::vector<Listed>& files, std::vector<Identity>& identities) {
  Candidates out;
  std::vector<size_t> in_larger_groups;
  for (auto& group : groups_of_equal_size(files)) {
    if (group.size() == 2)
      out.compared.push_back(std::move(group));
    else
      in_larger_groups.insert(in_larger_groups.end(), group.begin(), group.end());
  }
  std::sort(in_larger_groups.begin(), in_larger_groups.end());
  auto heads = hash_each(in_larger_groups,
                         [&](size_t k) { return hash_head(files[in_larger_groups[k]].path); });
  if (!heads) return std::move(heads).take_error();
  std::unordered_map<std::string, size_t> set_of_head;
  std::vector<std::vector<size_t>> alike;
  for (size_t k = 0; k < in_larger_groups.size(); ++k) {
    identities[in_larger_groups[k]] = (*heads)[k].identity;
    auto [at, added] = set_of_head.emplace(std::move((*heads)[k].key), alike.size());
    if (added) alike.emplace_back();
    alike[at->second].push_back(in_larger_groups[k]);
  }
  for (auto& set : alike) {
    if (set.size() < 2) continue;
    if (set.size() <= kComparedSet)
      out.compared.push_back(std::move(set));
    else
      out.digested.insert(out.digested.end(), set.begin(), set.end());
  }
  std::sort(out.digested.begin(), out.digested.end());
  return out;
}

// For each file that repeats an earlier file of the listing, the position of the first file
// with that content (the one kept); and what each file read was when it was opened.
// A copy whose digest matched but whose bytes did not (or that changed while it was compared)
// is not confirmed: it stays.
struct Copies {
  std::vector<std::optional<size_t>> kept;
  std::vector<Identity> identities;
  std::vector<bool> confirmed;
};

// Whether the two files, still as they were when first read, hold the same bytes: what a copy
// found by its digest is confirmed by before anything is removed.
bool same_files(const std::filesystem::path& a_path, const Identity& a_was,
                const std::filesystem::path& b_path, const Identity& b_was) {
  auto a = open_file(a_path);
  auto b = open_file(b_path);
  if (!a || !b || !(a->identity == a_was) || !(b->identity == b_was)) return false;
  auto equal = same_bytes(*a, a_path, *b, b_path);
  return equal && *equal;
}

Result<Copies> find_copies(const std::vector<Listed>& files) {
  Copies copies{std::vector<std::optional<size_t>>(files.size()),
                std::vector<Identity>(files.size()), std::vector<bool>(files.size(), true)};
  auto sets = candidates(files, copies.identities);
  if (!sets) return std::move(sets).take_error();

  const auto& compared = sets->compared;
  std::vector<std::optional<Result<Sorted>>> sorted(compared.size());
  std::atomic<size_t> next{0};
  run_workers(compared.size(), [&] {
    for (size_t k; (k = next.fetch_add(1)) < compared.size();)
      sorted[k] = sort_by_content(files, compared[k]);
  });
  for (size_t k = 0; k < compared.size(); ++k) {
    auto& set = *sorted[k];
    if (!set) return std::move(set).take_error();
    for (size_t j = 0; j < compared[k].size(); ++j) {
      copies.identities[compared[k][j]] = set->identities[j];
      copies.kept[compared[k][j]] = set->kept[j];
    }
  }

  const auto& digested = sets->digested;
  auto digests = hash_each(digested, [&](size_t k) { return hash_file(files[digested[k]].path); });
  if (!digests) return std::move(digests).take_error();
  std::unordered_map<std::string_view, size_t> first_with;
  std::vector<size_t> to_confirm;
  for (size_t k = 0; k < digested.size(); ++k) {
    copies.identities[digested[k]] = (*digests)[k].identity;
    auto [first, added] = first_with.emplace((*digests)[k].key, digested[k]);
    if (added) continue;
    copies.kept[digested[k]] = first->second;
    to_confirm.push_back(digested[k]);
  }
  std::vector<char> equal(to_confirm.size());
  next = 0;
  run_workers(to_confirm.size(), [&] {
    for (size_t k; (k = next.fetch_add(1)) < to_confirm.size();) {
      const size_t copy = to_confirm[k], kept = *copies.kept[copy];
      equal[k] = same_files(files[kept].path, copies.identities[kept], files[copy].path,
                            copies.identities[copy]);
    }
  });
  for (size_t k = 0; k < to_confirm.size(); ++k) copies.confirmed[to_confirm[k]] = equal[k] != 0;
  return copies;
}

bool same_identity(int fd, const Identity& expected) {
  struct stat now {};
  return ::fstat(fd, &now) == 0 && Identity::of(now) == expected;
}

// Whether the file was changed after `start`, or at a time its file system cannot tell from
// `start`: one that keeps whole seconds (two on FAT) stamps a change made just after `start`
// with a time before it.
bool changed_since(const Identity& file, const timespec& start) {
  const timespec& changed = file.changed;
  if (changed.tv_nsec == 0) return changed.tv_sec + 2 >= start.tv_sec;
  return changed.tv_sec > start.tv_sec ||
         (changed.tv_sec == start.tv_sec && changed.tv_nsec >= start.tv_nsec);
}

// Whether the file the name leads to is still the one that was read.
bool still_the_file(const std::filesystem::path& path, const Identity& was, bool follow_links) {
  struct stat now {};
  const int found = follow_links ? ::stat(path.c_str(), &now) : ::lstat(path.c_str(), &now);
  return found == 0 && S_ISREG(now.st_mode) && Identity::of(now) == was;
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

// Whether `copy` may be removed as a repeat of `kept`, just before it is: both names still lead
// to the files whose bytes were compared, unchanged. Every change to a file sets its change
// time to the time of the change, so a file whose change time is from before the run began and
// has not moved since holds the bytes that were compared, and the comparison need not be made
// again. A file changed during the run (or too close to its start for its file system's
// clock) is compared byte for byte once more.
bool still_a_copy_since(const std::filesystem::path& kept, const Identity& kept_was,
                        const std::filesystem::path& copy, const Identity& copy_was,
                        const timespec& start) {
  if (!still_the_file(kept, kept_was, true) || !still_the_file(copy, copy_was, false)) return false;
  if (changed_since(kept_was, start) || changed_since(copy_was, start))
    return still_a_copy(kept, kept_was, copy, copy_was);
  return true;
}

timespec coarse_clock_now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

}  // namespace

Result<std::string> calculate_hash(const std::filesystem::path& path) {
  auto hashed = hash_file(path);
  if (!hashed) return std::move(hashed).take_error();
  return std::move(hashed->key);
}

void set_before_removal_hook(std::function<void(const std::filesystem::path&)> hook) {
  before_removal() = std::move(hook);
}

Status remove_duplicate_files(const models::InputFolderArgs& args) {
  // From the clock file systems stamp changes with (the coarse one), taken before any file is
  // read.
  const timespec start = coarse_clock_now();
  auto files = list_files(args.input_folder);
  if (!files) return std::move(files).take_error();
  auto copies = find_copies(*files);
  if (!copies) return std::move(copies).take_error();
  for (size_t i = 0; i < files->size(); ++i) {
    if (!copies->kept[i]) continue;
    size_t kept = *copies->kept[i];
    const auto& path = (*files)[i].path;
    if (before_removal()) before_removal()(path);
    if (!copies->confirmed[i] || !still_a_copy_since((*files)[kept].path, copies->identities[kept],
                                                     path, copies->identities[i], start)) {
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
