#include "net/peers.hpp"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

namespace kestrune::net {
namespace {

struct PeerEntry {
  Peer peer;
  const char* label;
  const char* variable;
  std::string_view published;
};

constexpr std::array<PeerEntry, 8> kPeers = {{
    {Peer::openai, "OpenAI", "KESTRUNE_OPENAI_BASE", "https://api.openai.com"},
    {Peer::anthropic, "Anthropic", "KESTRUNE_ANTHROPIC_BASE", "https://api.anthropic.com"},
    {Peer::gemini, "Gemini", "KESTRUNE_GEMINI_BASE", "https://generativelanguage.googleapis.com"},
    {Peer::deepseek, "DeepSeek", "KESTRUNE_DEEPSEEK_BASE", "https://api.deepseek.com"},
    {Peer::perplexity, "Perplexity", "KESTRUNE_PERPLEXITY_BASE", "https://api.perplexity.ai"},
    {Peer::gpmlogin, "GPM Login", "KESTRUNE_GPMLOGIN_BASE", "http://127.0.0.1:19995"},
    {Peer::genlogin, "GenLogin", "KESTRUNE_GENLOGIN_BASE", "http://127.0.0.1:55550"},
    {Peer::omnilogin, "OmniLogin", "KESTRUNE_OMNILOGIN_BASE", "http://127.0.0.1:35353"},
}};

constexpr const char* kCaFileVariable = "KESTRUNE_TEST_CA_FILE";

// Written once at start-up, before any worker runs; the lock keeps later readers honest.
struct Overrides {
  std::mutex lock;
  std::array<std::string, kPeers.size()> bases;
  std::string certificates;
};

Overrides& overrides() {
  static Overrides state;
  return state;
}

size_t index_of(Peer peer) {
  for (size_t i = 0; i < kPeers.size(); ++i)
    if (kPeers[i].peer == peer) return i;
  return 0;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

void read_peer_override(size_t i, std::ostream& out) {
  const auto& entry = kPeers[i];
  const char* value = std::getenv(entry.variable);
  if (!value) return;
  auto accepted = loopback_base(value);
  if (!accepted) {
    out << "[Peers] " << entry.variable
        << " ignored: only http(s)://127.0.0.1, localhost or [::1] with a port is accepted"
        << std::endl;
    return;
  }
  out << "[Peers] " << entry.label << " at " << *accepted << std::endl;
  std::lock_guard guard(overrides().lock);
  overrides().bases[i] = *accepted;
}

void read_certificate_file(std::ostream& out) {
  const char* path = std::getenv(kCaFileVariable);
  if (!path) return;
  auto extra = read_file(path);
  if (!extra || extra->empty()) {
    out << "[Peers] " << kCaFileVariable << " ignored: cannot read " << path << std::endl;
    return;
  }
  out << "[Peers] trusting the certificates of " << path << " for loopback services" << std::endl;
  std::lock_guard guard(overrides().lock);
  overrides().certificates = *extra;
}

}  // namespace

std::string_view default_base(Peer peer) {
  return kPeers[index_of(peer)].published;
}

std::string base(Peer peer) {
  size_t i = index_of(peer);
  {
    std::lock_guard guard(overrides().lock);
    if (!overrides().bases[i].empty()) return overrides().bases[i];
  }
  return std::string(kPeers[i].published);
}

void read_overrides_from_environment(std::ostream& out) {
  for (size_t i = 0; i < kPeers.size(); ++i) read_peer_override(i, out);
  read_certificate_file(out);
}

bool is_port(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return false;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

std::optional<std::string> loopback_base(std::string_view text) {
  while (text.ends_with('/')) text.remove_suffix(1);
  std::string_view rest = text;
  if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
  } else if (rest.starts_with("https://")) {
    rest.remove_prefix(8);
  } else {
    return std::nullopt;
  }
  for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
    if (!rest.starts_with(host)) continue;
    std::string_view port = rest.substr(host.size());
    if (port.empty() || (port.starts_with(':') && is_port(port.substr(1))))
      return std::string(text);
  }
  return std::nullopt;
}

std::string extra_loopback_certificates() {
  std::lock_guard guard(overrides().lock);
  return overrides().certificates;
}

}  // namespace kestrune::net
