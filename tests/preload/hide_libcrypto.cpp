// Put in front of a program under test with LD_PRELOAD, it makes the program run as on a system
// where libcrypto cannot be loaded: opening it fails, every other library opens as usual.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) noexcept {
  using Open = void* (*)(const char*, int);
  static const auto next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "dlopen"));
  const char* slash = file ? std::strrchr(file, '/') : nullptr;
  const char* name = slash ? slash + 1 : file;
  // A name no library has, so that the loader's own message says why.
  if (name && std::strncmp(name, "libcrypto", std::strlen("libcrypto")) == 0)
    return next("libcrypto.so.hidden-from-this-program", mode);
  return next(file, mode);
}
