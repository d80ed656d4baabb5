#include "net/http.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cctype>
#include <memory>
#include <mutex>

#include "net/peers.hpp"

namespace net::http {

using kestrune::Error;

namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Handle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;
using Form = std::unique_ptr<curl_mime, MimeDeleter>;

size_t append_body(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (is_control(c) || c == ' ' || c >= 0x80) return false;
    if (std::string_view("\"(),/:;<=>?@[\\]{}").find(static_cast<char>(c)) !=
        std::string_view::npos)
      return false;
  }
  return true;
}

bool is_loopback_https(std::string_view url) {
  for (std::string_view host : {"https://127.0.0.1", "https://localhost", "https://[::1]"}) {
    if (!url.starts_with(host)) continue;
    std::string_view after = url.substr(host.size());
    if (after.empty() || after[0] == ':' || after[0] == '/') return true;
  }
  return false;
}

// libcurl leaves out a header written "Name:" with nothing after it; "Name;" sends it empty.
std::string header_line(const std::string& name, const std::string& value) {
  return value.empty() ? name + ";" : name + ": " + value;
}

kestrune::Result<HeaderList> header_list(const Request& request) {
  HeaderList list;
  for (const auto& [name, value] : request.headers) {
    if (auto refused = check_header(name, value); !refused) return std::move(refused).take_error();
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
    for (std::string part : {url.substr(mark), url.substr(mark + 1)}) {
      if (part.empty()) continue;
      for (auto at = text.find(part); at != std::string::npos; at = text.find(part))
        text.erase(at, part.size());
    }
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
  std::unique_ptr<BIO, BioDeleter> in(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
  if (!store || !in) return CURLE_SSL_CERTPROBLEM;
  while (std::unique_ptr<X509, X509Deleter> certificate{
      PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)}) {
    X509_STORE_add_cert(store, certificate.get());
  }
  // Reading past the last certificate leaves an error on the thread's queue.
  ERR_clear_error();
  return CURLE_OK;
}

kestrune::Result<Form> build_form(CURL* h, const std::vector<FormPart>& parts) {
  const Error failed{"cannot build the request form"};
  Form form(curl_mime_init(h));
  if (!form) return failed;
  for (const auto& part : parts) {
    curl_mimepart* field = curl_mime_addpart(form.get());
    if (!field || curl_mime_name(field, part.name.c_str()) != CURLE_OK ||
        curl_mime_data(field, part.data.data(), part.data.size()) != CURLE_OK)
      return failed;
    if (!part.file_name.empty() && curl_mime_filename(field, part.file_name.c_str()) != CURLE_OK)
      return failed;
    if (!part.content_type.empty() && curl_mime_type(field, part.content_type.c_str()) != CURLE_OK)
      return failed;
  }
  return form;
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

bool has_control_character(std::string_view text) {
  for (unsigned char c : text)
    if (is_control(c) && c != '\t') return true;
  return false;
}

kestrune::Status check_header(std::string_view name, std::string_view value) {
  if (!is_token(name)) return Error{"a request header has an invalid name"};
  if (has_control_character(value))
    return Error{"the value of header " + std::string(name) +
                 " holds a control character and cannot be sent"};
  return {};
}

kestrune::Result<Response> send(const Request& request) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (!is_token(request.method)) return Error{"invalid request method"};
  auto headers = header_list(request);
  if (!headers) return std::move(headers).take_error();

  Handle curl(curl_easy_init());
  if (!curl) return Error{"cannot create an HTTP handle"};
  CURL* h = curl.get();
  Response response;
  char detail[CURL_ERROR_SIZE] = {};
  std::string certificates = is_loopback_https(request.url) ? extra_loopback_certificates() : "";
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
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &certificates);
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers->get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
  set_method(h, request);
  Form form;
  if (!request.form.empty()) {
    auto built = build_form(h, request.form);
    if (!built) return std::move(built).take_error();
    form = std::move(*built);
    curl_easy_setopt(h, CURLOPT_MIMEPOST, form.get());
  }

  CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) return Error{failure_text(code, detail, request.url)};
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

bool answers(const std::string& url, std::chrono::milliseconds limit) {
  auto starts_with_scheme = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (!starts_with_scheme("http://") && !starts_with_scheme("https://")) return false;
  return send({"GET", url, {}, {}, limit}).ok();
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace net::http
