/*
 * Looks up translations in a gettext .mo file held whole in memory. The constructor checks the
 * magic number, which also tells the byte order, and keeps the string count and the offsets of two
 * tables. translate walks the originals one by one and takes the entry of the same index from the
 * translations. Bytes are read through word and entry, which check bounds, so a truncated file
 * ends in nullopt.
 */
#include "shell/message_catalog.hpp"

#include <fstream>
#include <iterator>

namespace kestrune::shell {

namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kSwappedMagic = 0xde120495;
// gettext joins a message's context and its id with this character.
constexpr char kContextEnd = '\x04';

uint32_t swapped(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

}  // namespace

MessageCatalog::MessageCatalog(std::string bytes) : bytes_(std::move(bytes)) {
  // swapped_ is still false here, so the magic is read as little-endian; the words after it follow
  // the order it reveals.
  std::optional<uint32_t> magic = word(0);
  if (!magic || (*magic != kMagic && *magic != kSwappedMagic)) return;
  swapped_ = *magic == kSwappedMagic;
  auto count = word(8), originals = word(12), translations = word(16);
  if (!count || !originals || !translations) return;
  count_ = *count;
  originals_ = *originals;
  translations_ = *translations;
  usable_ = true;
}

MessageCatalog MessageCatalog::read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return MessageCatalog(std::string());
  return MessageCatalog(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::optional<uint32_t> MessageCatalog::word(size_t offset) const {
  // Subtracting from the size, instead of adding to the offset, keeps the check from wrapping
  // around.
  if (offset > bytes_.size() || bytes_.size() - offset < 4) return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[offset + i])) << (8 * i);
  return swapped_ ? swapped(v) : v;
}

std::optional<std::string_view> MessageCatalog::entry(uint32_t table, uint32_t index) const {
  // A table row is eight bytes, length then offset: row 3 of a table at 28 starts at 28 + 3 * 8 =
  // 52.
  size_t at = static_cast<size_t>(table) + static_cast<size_t>(index) * 8;
  auto length = word(at), offset = word(at + 4);
  if (!length || !offset || *offset > bytes_.size() || bytes_.size() - *offset < *length)
    return std::nullopt;
  return std::string_view(bytes_).substr(*offset, *length);
}

std::optional<std::string> MessageCatalog::translate(std::string_view id,
                                                     std::string_view context) const {
  if (!usable_) return std::nullopt;
  std::string key =
      context.empty() ? std::string(id) : std::string(context) + kContextEnd + std::string(id);
  for (uint32_t i = 0; i < count_; ++i) {
    std::optional<std::string_view> original = entry(originals_, i);
    if (!original) return std::nullopt;
    // A plural message holds its forms one after another, NUL-separated; its key is the first.
    if (original->substr(0, original->find('\0')) != key) continue;
    std::optional<std::string_view> translation = entry(translations_, i);
    // An empty translation counts as none, so the caller never gets a blank text.
    if (!translation || translation->empty()) return std::nullopt;
    return std::string(translation->substr(0, translation->find('\0')));
  }
  return std::nullopt;
}

}  // namespace kestrune::shell
