#include "helpers/find_and_remove_duplicate_design.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/text.hpp"
#include "core/unique_fd.hpp"
#include "helpers/worker_threads.hpp"

namespace helpers::find_and_remove_duplicate_design {
namespace {

using kestrune::Error;
using kestrune::Result;
using kestrune::Status;

// Reads are larger than the digest's blocks to keep system calls off the profile; memory
// still does not grow with the file.
constexpr size_t read_size = 64 * 1024;

// What tells that a file is still the one that was hashed.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  static Identity of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
  }
  bool operator==(const Identity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

struct Hashed {
  std::string digest;
  Identity identity;
};

std::function<void(const std::filesystem::path&)>& before_removal() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

struct DigestFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

std::string hex_text(const unsigned char* bytes, unsigned length) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xf];
  }
  return out;
}

// The regular files directly in the folder, in the order the file system lists them.
Result<std::vector<std::filesystem::path>> list_files(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) return Error{"Failed to read directory: " + ec.message()};
  std::vector<std::filesystem::path> files;
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code type_error;
    if (it->symlink_status(type_error).type() == std::filesystem::file_type::regular)
      files.push_back(it->path());
  }
  return files;
}

// The file's digest, with what the file was when it was opened: a change made while or after it
// is read shows in its modification time.
Result<Hashed> hash_file(const std::filesystem::path& path) {
  kestrune::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return Error{"Failed to open file " + path.string() + ": " + std::strerror(errno)};
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0)
    return Error{"Failed to read file " + path.string() + ": " + std::strerror(errno)};
  std::unique_ptr<EVP_MD_CTX, DigestFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    return Error{"cannot start a SHA-256 digest"};
  auto buffer = std::make_unique<unsigned char[]>(read_size);
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer.get(), read_size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{"Failed to read file " + path.string() + ": " + std::strerror(errno)};
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return Hashed{hex_text(digest, length), Identity::of(info)};
}

// Whether the file at `path` is still the one that was hashed, unchanged.
bool unchanged_since_hashing(const std::filesystem::path& path, const Identity& hashed) {
  struct stat now {};
  return ::lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && Identity::of(now) == hashed;
}

// Every file's digest, or the error of the first file in listing order that failed.
Result<std::vector<Hashed>> hash_all(const std::vector<std::filesystem::path>& files) {
  std::vector<std::optional<Result<Hashed>>> digests(files.size());
  std::atomic<size_t> next{0};
  run_workers(files.size(), [&] {
    for (size_t i; (i = next.fetch_add(1)) < files.size();) digests[i] = hash_file(files[i]);
  });
  std::vector<Hashed> out;
  out.reserve(files.size());
  for (auto& digest : digests) {
    if (!*digest) return std::move(*digest).take_error();
    out.push_back(std::move(digest->value()));
  }
  return out;
}

}  // namespace

Result<std::string> calculate_hash(const std::filesystem::path& path) {
  auto hashed = hash_file(path);
  if (!hashed) return std::move(hashed).take_error();
  return std::move(hashed->digest);
}

void set_before_removal_hook(std::function<void(const std::filesystem::path&)> hook) {
  before_removal() = std::move(hook);
}

Status main(const std::filesystem::path& input_folder) {
  auto files = list_files(input_folder);
  if (!files) return std::move(files).take_error();
  auto digests = hash_all(*files);
  if (!digests) return std::move(digests).take_error();
  std::unordered_map<std::string_view, size_t> first_with;
  for (size_t i = 0; i < files->size(); ++i) {
    if (first_with.emplace((*digests)[i].digest, i).second) continue;
    const auto& path = (*files)[i];
    if (before_removal()) before_removal()(path);
    if (!unchanged_since_hashing(path, (*digests)[i].identity)) {
      std::cerr << "Not removed, changed since it was hashed: " << kestrune::quoted(path.string())
                << std::endl;
      continue;
    }
    std::error_code ec;
    if (!std::filesystem::remove(path, ec) && ec)
      return Error{"Failed to remove file " + path.string() + ": " + ec.message()};
    std::cout << "Removed duplicate file: " << kestrune::quoted(path.string()) << std::endl;
  }
  return {};
}

}  // namespace helpers::find_and_remove_duplicate_design
