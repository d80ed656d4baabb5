/*
 * Splits CSV text held in memory into records and loads that text from an opened file.
 * CsvFile::read hands the whole content to a CsvReader, whose next skips blank lines, parses one
 * record and checks its width and encoding before returning it. The steps share one cursor, which
 * only moves forward, and a line counter, so a reader serves a single pass over its text.
 */
#include "import_reading/csv_reader.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/regular_file.hpp"
#include "core/text.hpp"

namespace kestrune::import_reading::csv_reader {
namespace {

using kestrune::Error;

std::string at_line(std::size_t line) {
  return " (line " + std::to_string(line) + ")";
}

}  // namespace

// False at the end of the text, so loops that skip breaks stop there without reading past it.
bool CsvReader::at_line_break() const {
  return !at_end() && (text_[pos_] == '\n' || text_[pos_] == '\r');
}

// CR LF counts as one break, so line numbers match what an editor shows.
void CsvReader::skip_line_break() {
  if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
  ++pos_;
  ++line_;
}

// Leaves the cursor on the start of the next line or at the end of the text. For example "a""b"x,c
// gives two fields, a"bx and c.
kestrune::Result<Record> CsvReader::parse_record() {
  Record record;
  for (;;) {
    std::string field;
    if (!at_end() && text_[pos_] == '"') {
      ++pos_;
      for (;;) {
        if (at_end()) {
          return Error{"quoted field not closed at the end of the file" + at_line(record_line_)};
        }
        if (text_[pos_] == '"') {
          ++pos_;
          // The cursor is already past the first quote here: a second one stands for a literal
          // quote, anything else means the field has closed.
          if (at_end() || text_[pos_] != '"') break;
          field += '"';
          ++pos_;
        } else if (at_line_break()) {
          // The break is copied as written, so CR LF stays two characters in the field while the
          // line counter rises by one.
          std::size_t from = pos_;
          skip_line_break();
          field.append(text_, from, pos_ - from);
        } else {
          field += text_[pos_++];
        }
      }
    }
    // Unquoted text, or whatever follows a closing quote, runs to the next comma or line break.
    while (!at_end() && text_[pos_] != ',' && !at_line_break()) field += text_[pos_++];
    record.push_back(std::move(field));
    if (at_end() || at_line_break()) break;
    // Going round again after a comma gives a trailing one its empty field: "a," ends as two
    // fields.
    ++pos_;  // the comma
  }
  if (!at_end()) skip_line_break();
  return record;
}

kestrune::Status CsvReader::check_record(const Record& record) {
  if (!width_) {
    width_ = record.size();
  } else if (record.size() != *width_) {
    return Error{"found record with " + std::to_string(record.size()) +
                 " fields, but the previous record has " + std::to_string(*width_) + " fields" +
                 at_line(record_line_)};
  }
  for (const auto& field : record) {
    if (!kestrune::is_valid_utf8(field)) {
      return Error{"invalid UTF-8 in a field" + at_line(record_line_)};
    }
  }
  return {};
}

kestrune::Result<std::optional<Record>> CsvReader::next() {
  while (at_line_break()) skip_line_break();
  if (at_end()) return std::optional<Record>{};
  // Taken after the blank lines and before parsing, so an error names the line a record starts on
  // even if its quoted fields span several.
  record_line_ = line_;
  auto record = parse_record();
  if (!record) return std::move(record).take_error();
  if (auto checked = check_record(*record); !checked) return std::move(checked).take_error();
  return std::optional<Record>{std::move(*record)};
}

kestrune::Result<CsvFile> CsvFile::open(const std::string& path) {
  auto fd = kestrune::open_regular_file(path);
  if (!fd) return std::move(fd).take_error();
  std::FILE* file = fdopen(fd->get(), "rb");
  if (!file) return Error{std::strerror(errno)};
  // From here the stream owns the descriptor; without the release it would be closed twice.
  fd->release();
  return CsvFile(file);
}

kestrune::Result<CsvReader> CsvFile::read() {
  const Error too_large{"file larger than 256 MB"};
  struct stat info {};
  // An early refusal that spares reading a huge file. If fstat fails, the count in the loop below
  // still applies.
  if (fstat(fileno(file_.get()), &info) == 0 &&
      static_cast<std::size_t>(info.st_size) > max_file_bytes) {
    return too_large;
  }
  // The file may grow while it is read, so the limit holds for the bytes read as well.
  std::string text;
  std::array<char, 1 << 16> chunk{};
  while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file_.get())) {
    // Tested before appending, so the text never exceeds the limit; a file of exactly that size is
    // accepted.
    if (text.size() + got > max_file_bytes) return too_large;
    text.append(chunk.data(), got);
  }
  // fread returns 0 both at the end and on failure, and only this tells them apart.
  if (std::ferror(file_.get())) return Error{std::strerror(errno)};
  return CsvReader(std::move(text));
}

}  // namespace kestrune::import_reading::csv_reader
