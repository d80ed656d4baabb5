// The module that holds every call into libcurl, built into kestrune-http.so and loaded by the
// client (http.cpp) on the first request. See http_transfer.hpp.
#include "net/http_transfer.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/base64.hpp"
#include "core/deleter.hpp"
#include "core/text.hpp"
#include "core/unique_fd.hpp"

namespace kestrune::net::http {

using kestrune::Error;

namespace {

using Handle = kestrune::Unique<CURL, &curl_easy_cleanup>;
using HeaderList = kestrune::Unique<curl_slist, &curl_slist_free_all>;
using Form = kestrune::Unique<curl_mime, &curl_mime_free>;

// The reply body as it arrives, up to kMaxReplyBytes.
struct Body {
  std::string text;
  bool too_large = false;
};

size_t append_body(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<Body*>(target);
  if (body->text.size() + size * count > kMaxReplyBytes) {
    body->too_large = true;
    return 0;  // ends the transfer
  }
  body->text.append(data, size * count);
  return size * count;
}

// The status of an answer, taken from its status line, for a request that stops there.
struct StatusLine {
  long status = 0;
};

size_t stop_at_status_line(char* data, size_t size, size_t count, void* target) {
  std::string_view line(data, size * count);
  auto* seen = static_cast<StatusLine*>(target);
  // "HTTP/1.1 404 Not Found": the three digits after the first blank.
  auto blank = line.find(' ');
  if (!line.starts_with("HTTP/") || blank == std::string_view::npos || blank + 4 > line.size())
    return 0;
  long status = 0;
  for (char c : line.substr(blank + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  seen->status = status;
  return 0;  // ends the transfer: nothing more is wanted
}

// Streams a file as Base64 text into a form part: three bytes in, four characters out, a block
// at a time.
class Base64File {
 public:
  // Only a regular file: a pipe or device could keep the request waiting or sending forever.
  static kestrune::Result<std::unique_ptr<Base64File>> open(const std::filesystem::path& path) {
    const Error unreadable{"cannot read " + path.string()};
    kestrune::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return unreadable;
    return std::make_unique<Base64File>(std::move(fd), info.st_size);
  }

  Base64File(kestrune::UniqueFd fd, off_t size) : fd_(std::move(fd)), size_(size) {}

  curl_off_t encoded_size() const { return (size_ + 2) / 3 * 4; }

  static size_t read(char* buffer, size_t size, size_t count, void* self) {
    return static_cast<Base64File*>(self)->fill(buffer, size * count);
  }

 private:
  static constexpr size_t kBlockBytes = 3 * 16 * 1024;

  size_t fill(char* buffer, size_t room) {
    if (served_ == encoded_.size()) {
      auto block = next_block();
      if (!block) return CURL_READFUNC_ABORT;
      encoded_ = kestrune::base64_encode(*block);
      served_ = 0;
    }
    size_t n = std::min(room, encoded_.size() - served_);
    std::memcpy(buffer, encoded_.data() + served_, n);
    served_ += n;
    return n;
  }

  // The next whole block of the file (shorter only at its end), or nothing on a read error.
  std::optional<std::string> next_block() {
    std::string block(kBlockBytes, '\0');
    size_t filled = 0;
    while (filled < block.size()) {
      ssize_t n = ::read(fd_.get(), block.data() + filled, block.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      filled += static_cast<size_t>(n);
    }
    block.resize(filled);
    return block;
  }

  kestrune::UniqueFd fd_;
  off_t size_;
  std::string encoded_;
  size_t served_ = 0;
};

// libcurl leaves out a header written "Name:" with nothing after it; "Name;" sends it empty.
std::string header_line(const std::string& name, const std::string& value) {
  return value.empty() ? name + ";" : name + ": " + value;
}

// The headers are checked by the client before they come here.
kestrune::Result<HeaderList> header_list(const Request& request) {
  HeaderList list;
  for (const auto& [name, value] : request.headers) {
    list.reset(curl_slist_append(list.release(), header_line(name, value).c_str()));
    if (!list) return Error{"cannot build the request headers"};
  }
  // Large bodies would otherwise wait for a "100 Continue" that plain servers never send.
  list.reset(curl_slist_append(list.release(), "Expect:"));
  if (!list) return Error{"cannot build the request headers"};
  return list;
}

// The library's text for a failure, with any query of the address taken out: a key may travel
// there. Callers print it as one line.
std::string failure_text(CURLcode code, const char* detail, const std::string& url) {
  std::string text = detail[0] ? detail : curl_easy_strerror(code);
  auto mark = url.find_first_of("?#");
  if (mark != std::string::npos) {
    for (std::string part : {url.substr(mark), url.substr(mark + 1)})
      text = kestrune::erase_all(std::move(text), part, kestrune::Rejoined::erased);
  }
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// Adds the extra certificates to the TLS context's own store. The library loads the system's
// bundle into that same store (before or after this call, depending on its version), so the
// extra ones join the system's certificates instead of replacing them.
CURLcode add_extra_certificates(CURL* /*handle*/, void* ssl_context, void* pem_text) {
  const auto* pem = static_cast<const std::string*>(pem_text);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  kestrune::Unique<BIO, &BIO_free> in(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
  if (!store || !in) return CURLE_SSL_CERTPROBLEM;
  while (kestrune::Unique<X509, &X509_free> certificate{
      PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)}) {
    X509_STORE_add_cert(store, certificate.get());
  }
  // Reading past the last certificate leaves an error on the thread's queue.
  ERR_clear_error();
  return CURLE_OK;
}

// A form and the files it reads while it is sent; the files must outlive the transfer.
struct BuiltForm {
  Form form;
  std::vector<std::unique_ptr<Base64File>> files;
};

kestrune::Status set_content(curl_mimepart* field, const FormPart& part, BuiltForm& built) {
  const Error failed{"cannot build the request form"};
  if (part.base64_of_file.empty()) {
    if (curl_mime_data(field, part.data.data(), part.data.size()) != CURLE_OK) return failed;
    return {};
  }
  auto file = Base64File::open(part.base64_of_file);
  if (!file) return std::move(file).take_error();
  built.files.push_back(std::move(*file));
  Base64File* source = built.files.back().get();
  if (curl_mime_data_cb(field, source->encoded_size(), Base64File::read, nullptr, nullptr,
                        source) != CURLE_OK)
    return failed;
  return {};
}

kestrune::Result<BuiltForm> build_form(CURL* h, const std::vector<FormPart>& parts) {
  const Error failed{"cannot build the request form"};
  BuiltForm built{Form(curl_mime_init(h)), {}};
  if (!built.form) return failed;
  for (const auto& part : parts) {
    curl_mimepart* field = curl_mime_addpart(built.form.get());
    if (!field || curl_mime_name(field, part.name.c_str()) != CURLE_OK) return failed;
    if (auto content = set_content(field, part, built); !content)
      return std::move(content).take_error();
    if (!part.file_name.empty() && curl_mime_filename(field, part.file_name.c_str()) != CURLE_OK)
      return failed;
    if (!part.content_type.empty() && curl_mime_type(field, part.content_type.c_str()) != CURLE_OK)
      return failed;
  }
  return built;
}

void set_method(CURL* h, const Request& request) {
  if (request.method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
}

}  // namespace

}  // namespace kestrune::net::http

namespace kestrune::net::http {
namespace {

kestrune::Result<Response> transfer(const Request& request, const std::string& certificates) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  auto headers = header_list(request);
  if (!headers) return std::move(headers).take_error();

  Handle curl(curl_easy_init());
  if (!curl) return Error{"cannot create an HTTP handle"};
  CURL* h = curl.get();
  Response response;
  Body body;
  StatusLine status_line;
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeout.count() * 1000));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kStallTime.count()));
  if (request.timeout.count() > 0)
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  if (!certificates.empty()) {
    // A cached store would be put in place of the context's own, without the extra ones.
    curl_easy_setopt(h, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, add_extra_certificates);
    // Only read, by add_extra_certificates.
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, const_cast<std::string*>(&certificates));
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers->get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
  if (request.status_only) {
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, stop_at_status_line);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &status_line);
  }
  set_method(h, request);
  BuiltForm form;
  if (!request.form.empty()) {
    auto built = build_form(h, request.form);
    if (!built) return std::move(built).take_error();
    form = std::move(*built);
    curl_easy_setopt(h, CURLOPT_MIMEPOST, form.form.get());
  }

  CURLcode code = curl_easy_perform(h);
  if (request.status_only && status_line.status != 0) return Response{status_line.status, {}};
  if (body.too_large || code == CURLE_FILESIZE_EXCEEDED) return Error{std::string(kReplyTooLarge)};
  if (code != CURLE_OK) return Error{failure_text(code, detail, request.url)};
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(body.text);
  return response;
}

const TransferModule kModule{&transfer};

}  // namespace
}  // namespace kestrune::net::http

extern "C" __attribute__((visibility("default"))) const kestrune::net::http::TransferModule*
kestrune_http_module() {
  return &kestrune::net::http::kModule;
}
