#pragma once
// Reading CSV files: fields separated by commas, a field may be enclosed in double quotes with
// "" standing for one quote inside, records end at CR, LF or CR LF, and fields are kept exactly
// as written (no trimming). Blank lines between records are skipped.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/deleter.hpp"
#include "core/result.hpp"

namespace kestrune::import_reading::csv_reader {

using Record = std::vector<std::string>;

// The largest file read into memory; CSV lists of designs are far smaller.
inline constexpr std::size_t max_file_bytes = std::size_t{256} << 20;

// The records of one CSV text, in order. A double quote opens a quoted field only as the first
// character of the field; anywhere else it is an ordinary character. The first record sets the
// width every later record must have. A record cannot be read when its width differs, when a
// field is not UTF-8, or when a quoted field is still open at the end of the text.
class CsvReader {
 public:
  explicit CsvReader(std::string text) : text_(std::move(text)) {}

  // The next record, nothing at the end of the text, or why the record cannot be read.
  kestrune::Result<std::optional<Record>> next();

  // The line on which the record last returned begins, counting from 1.
  std::size_t line() const { return record_line_; }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  bool at_line_break() const;
  void skip_line_break();
  kestrune::Result<Record> parse_record();
  kestrune::Status check_record(const Record& record);

  std::string text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t record_line_ = 0;
  std::optional<std::size_t> width_;
};

// A CSV file opened for reading. Only a regular file is accepted, and it is opened without
// blocking, so a FIFO or a device is refused at once instead of stalling or flooding the caller.
class CsvFile {
 public:
  // The open file, or why it cannot be opened (the system's text, or "not a regular file").
  static kestrune::Result<CsvFile> open(const std::string& path);

  // A reader over the whole file, or "file larger than 256 MB".
  kestrune::Result<CsvReader> read();

 private:
  explicit CsvFile(std::FILE* file) : file_(file) {}

  kestrune::Unique<std::FILE, &std::fclose> file_;
};

}  // namespace kestrune::import_reading::csv_reader
