#include "models/json_writer.hpp"

namespace kestrune::models {
namespace {

// Plain ASCII without quotes, backslashes or control characters is written as it is; anything
// else goes through the JSON library's own escaping, so escapes and replaced bytes match it.
bool needs_escaping(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return true;
  }
  return false;
}

constexpr std::string_view kHeadroomSpaces = "                                ";
static_assert(kHeadroomSpaces.size() == kWrittenHeadroom);

}  // namespace

void JsonWriter::reserve(size_t bytes) {
  out_.reserve(bytes);
  advise_huge_pages(out_.data(), out_.capacity());
}

void JsonWriter::start_written_list(size_t items) {
  reserve(written_list_room(items));
  raw(kHeadroomSpaces);
}

void JsonWriter::start_written_list() {
  reserve(kWholeListRoom);
  raw(kHeadroomSpaces);
}

void JsonWriter::send_blocks_to(BlockSink sink, size_t block_bytes) {
  sink_ = std::move(sink);
  block_bytes_ = block_bytes;
  // A block and the item that overflows it, so the room never grows while streaming.
  reserve(block_bytes + block_bytes / 2);
}

void JsonWriter::make_room(size_t bytes) {
  out_.reserve(std::max(2 * out_.capacity(), out_.size() + bytes));
  advise_huge_pages(out_.data(), out_.capacity());
}

bool JsonWriter::flush() {
  if (!sink_ || refused_) return !refused_;
  if (!out_.empty()) {
    sent_any_ = true;
    refused_ = !sink_(std::string_view(reinterpret_cast<const char*>(out_.data()), out_.size()));
    out_.clear();
  }
  return !refused_;
}

std::optional<ListFailure> StreamedList::write(JsonWriter& w) const {
  if (!writer_) {
    w.raw("[]");
    return std::nullopt;
  }
  return writer_(w);
}

StreamedList StreamedList::on_failure(std::function<ListFailure(ListFailure)> map) && {
  if (!writer_) return std::move(*this);
  return StreamedList([writer = std::move(writer_), map = std::move(map)](JsonWriter& w) {
    auto failure = writer(w);
    if (failure) failure = map(std::move(*failure));
    return failure;
  });
}

void JsonWriter::string(std::string_view text) {
  if (needs_escaping(text)) {
    raw(json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace));
    return;
  }
  raw('"');
  raw(text);
  raw('"');
}

}  // namespace kestrune::models
