/*
 * Takes TLS connections on a loopback port, decrypts one whole request, sends it to the backend
 * port and encrypts the reply for the client. The constructor works in a fixed order: key and
 * certificate, TLS context, listening socket, then the thread that serves. Port and certificate
 * are therefore ready as soon as it returns. Connections are handled one at a time on that single
 * thread, which shares its state with the object.
 */
#pragma once
// HTTPS in front of a plain loopback stand-in: it serves TLS on 127.0.0.1 with a certificate made
// for this run (for the address 127.0.0.1, trusted by nothing unless a test names it) and hands
// each request on to the stand-in over plain HTTP, one request per connection, as the stand-in
// serves them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

class TlsFront {
 public:
  explicit TlsFront(uint16_t backend_port) : state_(std::make_shared<State>()) {
    state_->backend_port = backend_port;
    make_certificate();
    state_->context.reset(SSL_CTX_new(TLS_server_method()));
    // The certificate goes in first, so that setting the key also checks that the two belong
    // together.
    if (!state_->context ||
        SSL_CTX_use_certificate(state_->context.get(), state_->certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(state_->context.get(), state_->key.get()) != 1)
      throw std::runtime_error("cannot set up the TLS context");
    listen_on_loopback();
    // The thread is detached and holds its own share of the state, not `this`, so it can go on
    // after the object is gone. The socket already listens here, so an early client waits in the
    // queue until it is accepted.
    std::thread([state = state_] { serve(state); }).detach();
  }

  uint16_t port() const { return port_; }
  // The certificate as PEM text, for a test to trust.
  std::string certificate_pem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(out.get(), state_->certificate.get());
    char* data = nullptr;
    long size = BIO_get_mem_data(out.get(), &data);
    // The memory BIO owns the bytes, so they are copied into the string before it is freed.
    return std::string(data, static_cast<size_t>(size));
  }

 private:
  struct State {
    uint16_t backend_port = 0;
    int listener = -1;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> certificate{nullptr, X509_free};
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context{nullptr, SSL_CTX_free};
  };

  void add_extension(X509V3_CTX& ctx, int nid, const char* value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!extension) throw std::runtime_error("cannot make a certificate extension");
    // The certificate stores a copy of the extension, so the one made here still has to be freed.
    X509_add_ext(state_->certificate.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }

  void make_certificate() {
    state_->key.reset(EVP_EC_gen("P-256"));
    state_->certificate.reset(X509_new());
    X509* cert = state_->certificate.get();
    if (!state_->key || !cert) throw std::runtime_error("cannot make a test key");
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Offsets are in seconds from now: valid from one hour ago until 24 hours ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, state_->key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Kestrune test"), -1, -1, 0);
    // Issuer and subject are the same, so the certificate signs itself and, with CA:TRUE below,
    // can serve as the trust anchor in a test.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    add_extension(ctx, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(ctx, NID_key_usage, "critical,digitalSignature,keyCertSign");
    add_extension(ctx, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers all the fields above; a change after it
    // would make the certificate invalid. The call returns the signature's size, or 0 on failure.
    if (X509_sign(cert, state_->key.get(), EVP_sha256()) == 0)
      throw std::runtime_error("cannot sign the test certificate");
  }

  void listen_on_loopback() {
    state_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (state_->listener < 0 ||
        ::bind(state_->listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(state_->listener, 16) != 0 ||
        ::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
  }

  // Accepts until the test program ends, one connection after another.
  static void serve(std::shared_ptr<State> state) {
    for (;;) {
      int client = ::accept4(state->listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      pass_on(*state, client);
      ::close(client);
    }
  }

  static void pass_on(State& state, int client) {
    std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(state.context.get()), SSL_free);
    // Freeing the TLS object does not close this socket, so the caller closes it on each way out.
    SSL_set_fd(tls.get(), client);
    if (SSL_accept(tls.get()) != 1) {
      // OpenSSL's error queue belongs to the thread, and this thread serves later connections too,
      // so old errors must not stay in it.
      ERR_clear_error();  // a client that does not trust the certificate ends here
      return;
    }
    auto request = read_request(tls.get());
    if (!request) return;
    std::string reply = exchange(state.backend_port, *request);
    SSL_write(tls.get(), reply.data(), static_cast<int>(reply.size()));
    // Sends the closing alert, which tells the client that the reply ended here and was not cut
    // off.
    SSL_shutdown(tls.get());
  }

  // The header block and as many body bytes as its Content-Length names.
  static std::optional<std::string> read_request(SSL* tls) {
    std::string data;
    char chunk[16384];
    // This value means that the end of the headers has not been seen yet. With 100 bytes before
    // the blank line and a Content-Length of 20, it becomes 100 + 4 + 20 = 124.
    size_t wanted = std::string::npos;
    while (wanted == std::string::npos || data.size() < wanted) {
      int n = SSL_read(tls, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      data.append(chunk, static_cast<size_t>(n));
      // Searches all the data so far, since the blank line may be split between two reads.
      auto end = data.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos)
        wanted = end + 4 + content_length(data.substr(0, end));
    }
    return data;
  }

  static size_t content_length(std::string head) {
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Header names ignore case, hence the lowered copy. The leading line break keeps
    // "x-content-length:" from matching, and the 17 skipped below is the length of this search
    // text. Without the header the body counts as empty.
    auto at = head.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
  }

  // Sends the request to the plain stand-in and answers what it sends until it closes.
  static std::string exchange(uint16_t port, const std::string& request) {
    int plain = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(plain, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(plain, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
      char chunk[16384];
      // A result of 0, the backend's close, ends the loop; an error is -1, which counts as true,
      // so it needs its own exit. The backend must close its connection for the reply to be
      // complete.
      while (ssize_t n = ::recv(plain, chunk, sizeof chunk, 0)) {
        if (n < 0) break;
        reply.append(chunk, static_cast<size_t>(n));
      }
    }
    ::close(plain);
    return reply;
  }

  std::shared_ptr<State> state_;
  uint16_t port_ = 0;
};

}  // namespace testing_support
