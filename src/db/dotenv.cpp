/*
 * Fills the process environment from a file of NAME=value lines. The once-only entry climbs from
 * the working directory and hands the first file it finds to the line reader, which splits each
 * line at its first equals sign and leaves quotes, escapes and trailing comments to the value
 * parser.
 */
#include "db/dotenv.hpp"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

namespace kestrune::db {
namespace {

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string unescape_double_quoted(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      // An escape other than n, t or r just loses its backslash, so an escaped quote becomes a
      // plain one.
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Value after "=": quoted values keep their inner text; unquoted ones end at " #".
std::string parse_value(std::string raw) {
  raw = trim(raw);
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'')) {
    char q = raw.front();
    auto close = raw.find(q, 1);
    while (q == '"' && close != std::string::npos && raw[close - 1] == '\\') {
      close = raw.find(q, close + 1);
    }
    // Text after the closing quote is dropped. Without a closing quote the value is read as
    // unquoted and keeps its opening quote.
    if (close != std::string::npos) {
      std::string inner = raw.substr(1, close - 1);
      return q == '"' ? unescape_double_quoted(inner) : inner;
    }
  }
  auto comment = raw.find(" #");
  if (comment != std::string::npos) raw = raw.substr(0, comment);
  return trim(raw);
}

}  // namespace

void load_dotenv_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.rfind("export ", 0) == 0) line = trim(line.substr(7));
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = trim(line.substr(0, eq));
    if (name.empty()) continue;
    // Because nothing is overwritten, the first of two lines with the same name wins.
    setenv(name.c_str(), parse_value(line.substr(eq + 1)).c_str(), /*overwrite=*/0);
  }
}

void load_dotenv_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    if (ec) return;
    for (;;) {
      auto candidate = dir / ".env";
      if (std::filesystem::is_regular_file(candidate, ec)) {
        load_dotenv_file(candidate);
        return;
      }
      // A root directory is its own parent, which ends the climb.
      if (!dir.has_parent_path() || dir.parent_path() == dir) return;
      dir = dir.parent_path();
    }
  });
}

}  // namespace kestrune::db
