#include "core/console.hpp"

#include <iostream>
#include <mutex>
#include <string>

namespace kestrune {
namespace {

void write_whole(std::ostream& out, std::string_view line) {
  // One lock for both streams: a terminal shows them interleaved as one.
  static std::mutex writing;
  std::string whole;
  whole.reserve(line.size() + 1);
  whole.append(line);
  whole.push_back('\n');
  std::lock_guard lock(writing);
  out.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  out.flush();
}

}  // namespace

void print_line(std::string_view line) {
  write_whole(std::cout, line);
}

void print_error_line(std::string_view line) {
  write_whole(std::cerr, line);
}

}  // namespace kestrune
