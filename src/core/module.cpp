#include "core/module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace kestrune {

Result<void*> module_entry(const char* module_name, const char* entry, const char* what) {
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  auto path = ec ? std::filesystem::path(module_name) : program.parent_path() / module_name;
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
