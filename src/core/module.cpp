#include "core/module.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/unique_fd.hpp"

namespace kestrune {
namespace {

bool read_at(int fd, void* into, size_t size, uint64_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

// Whether `count` entries of `size` bytes from `offset` fit in a file of `file_size` bytes,
// without the sum wrapping around.
bool table_fits(uint64_t offset, uint64_t count, uint64_t size, uint64_t file_size) {
  if (offset > file_size) return false;
  return size == 0 || count <= (file_size - offset) / size;
}

// The loader maps a module's segments straight from the file, so a file cut short (an
// interrupted copy or update) loads without complaint and the first touch of a page past its end
// kills the process with SIGBUS. Its headers are therefore checked against its size first. A file
// that cannot be opened or is not an ELF file of this machine is left to the loader, whose
// own text says what is wrong.
Status check_module_file(const std::filesystem::path& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!file || ::fstat(file.get(), &st) != 0) return {};
  const auto file_size = static_cast<uint64_t>(st.st_size);
  const Error cut_short{path.string() + ": the file is shorter than its headers say (" +
                        std::to_string(file_size) + " bytes)"};
  ElfW(Ehdr) header{};
  if (!read_at(file.get(), &header, sizeof header, 0)) return cut_short;
  if (std::string_view(reinterpret_cast<const char*>(header.e_ident), SELFMAG) != ELFMAG ||
      header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_phentsize != sizeof(ElfW(Phdr)))
    return {};
  if (!table_fits(header.e_phoff, header.e_phnum, header.e_phentsize, file_size)) return cut_short;
  if (header.e_shoff != 0 &&
      !table_fits(header.e_shoff, header.e_shnum, header.e_shentsize, file_size))
    return cut_short;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!read_at(file.get(), segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff))
    return cut_short;
  for (const auto& segment : segments)
    if (segment.p_type == PT_LOAD && !table_fits(segment.p_offset, 1, segment.p_filesz, file_size))
      return cut_short;
  return {};
}

}  // namespace

std::string load_failure() {
  const char* text = ::dlerror();
  return text ? text : "a symbol is missing";
}

Result<void*> open_system_library(const char* soname, const char* what) {
  // Never closed: a library may keep threads and state, and the functions bound to it are kept.
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) return Error{std::string("cannot load ") + what + ": " + load_failure()};
  return library;
}

Result<void*> module_entry(const char* module_name, const char* entry, const char* what) {
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  auto path = ec ? std::filesystem::path(module_name) : program.parent_path() / module_name;
  if (auto whole = check_module_file(path); !whole)
    return Error{std::string("cannot load ") + what + ": " + whole.error()};
  // Never closed: the libraries it brings may keep threads and state.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* symbol = module ? ::dlsym(module, entry) : nullptr;
  if (!symbol) {
    const char* detail = ::dlerror();  // none for a symbol whose value is null
    return Error{std::string("cannot load ") + what + ": " + (detail ? detail : entry)};
  }
  return symbol;
}

}  // namespace kestrune
