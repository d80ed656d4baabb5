#include "shell/settings_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "core/json_text.hpp"
#include "shell/unique_fd.hpp"

namespace shell {

using kestrune::Error;

ordered_json& SettingsStore::data() {
  if (!data_) {
    std::ifstream in(file_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // A missing or damaged file starts an empty store; the next save replaces it.
    auto parsed = kestrune::parse_json(text, kestrune::RepeatedMembers::last_wins);
    data_ = parsed && parsed->is_object() ? std::move(*parsed) : ordered_json::object();
  }
  return *data_;
}

ordered_json SettingsStore::get(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto& d = data();
  auto it = d.find(key);
  return it == d.end() ? ordered_json(nullptr) : *it;
}

void SettingsStore::set(const std::string& key, ordered_json value) {
  std::lock_guard lock(mutex_);
  data()[key] = std::move(value);
}

bool SettingsStore::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  return data().erase(key) > 0;
}

ordered_json SettingsStore::entries() {
  std::lock_guard lock(mutex_);
  return data();
}

kestrune::Status SettingsStore::save() {
  std::lock_guard lock(mutex_);
  data();
  return write_locked();
}

kestrune::Status SettingsStore::save_if_open() {
  std::lock_guard lock(mutex_);
  if (!data_) return {};
  return write_locked();
}

kestrune::Status SettingsStore::write_locked() {
  return write_file_atomically(file_,
                               data_->dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

kestrune::Status write_file_atomically(const std::filesystem::path& target,
                                       std::string_view bytes) {
  std::string temp =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) return Error{"cannot create " + temp + ": " + std::strerror(errno)};
  auto fail = [&](const char* what) {
    Error error{std::string(what) + " " + target.string() + ": " + std::strerror(errno)};
    ::unlink(temp.c_str());
    return error;
  };
  ::fchmod(fd.get(), 0644);
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write");
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return fail("cannot write");
  fd.reset();
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot replace");
  return {};
}

}  // namespace shell
