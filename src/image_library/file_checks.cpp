#include "image_library/file_checks.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrune::image_library {
namespace {

// Reads a file from its start in blocks, through pread: the descriptor may be shared with a
// duplicate whose offset must not move.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd), block_(64 * 1024) {}

  // The next byte, or nothing at the end of the file or on a read error.
  std::optional<unsigned char> byte() {
    if (begin_ == end_ && !refill()) return std::nullopt;
    return block_[begin_++];
  }

  // Fills `into` with the next bytes; false when the file ends first.
  bool read(unsigned char* into, size_t size) {
    while (size > 0) {
      if (begin_ == end_ && !refill()) return false;
      size_t n = std::min(size, end_ - begin_);
      std::memcpy(into, block_.data() + begin_, n);
      begin_ += n;
      into += n;
      size -= n;
    }
    return true;
  }

  // Passes over the next `size` bytes, handing each run of them to `see`; false when the file
  // ends first.
  template <class See>
  bool pass(uint64_t size, See see) {
    while (size > 0) {
      if (begin_ == end_ && !refill()) return false;
      size_t n = static_cast<size_t>(std::min<uint64_t>(size, end_ - begin_));
      see(block_.data() + begin_, n);
      begin_ += n;
      size -= n;
    }
    return true;
  }

  bool skip(uint64_t size) {
    return pass(size, [](const unsigned char*, size_t) {});
  }

 private:
  bool refill() {
    ssize_t got = ::pread(fd_, block_.data(), block_.size(), static_cast<off_t>(offset_));
    if (got <= 0) return false;
    offset_ += static_cast<uint64_t>(got);
    begin_ = 0;
    end_ = static_cast<size_t>(got);
    return true;
  }

  int fd_;
  std::vector<unsigned char> block_;
  size_t begin_ = 0, end_ = 0;
  uint64_t offset_ = 0;
};

uint32_t big_endian(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t little_endian(const unsigned char* p) {
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Every chunk up to IEND, each within the file; a critical chunk whose CRC does not match is
// damage (an ancillary one would only be dropped by the decoder).
std::string png_damage(Reader& in) {
  std::array<unsigned char, 8> signature{};
  if (!in.read(signature.data(), signature.size())) return "PNG file cut short in its signature";
  for (;;) {
    std::array<unsigned char, 8> head{};
    if (!in.read(head.data(), head.size())) return "PNG file cut short before its IEND chunk";
    const uint32_t length = big_endian(head.data());
    const std::string type(reinterpret_cast<const char*>(head.data() + 4), 4);
    if (length > 0x7fffffffu) return "PNG chunk " + type + " has an invalid length";
    uLong crc = crc32(0, head.data() + 4, 4);
    bool whole = in.pass(length, [&crc](const unsigned char* data, size_t n) {
      crc = crc32(crc, data, static_cast<uInt>(n));
    });
    std::array<unsigned char, 4> stored{};
    if (!whole || !in.read(stored.data(), stored.size()))
      return "PNG file cut short inside its " + type + " chunk";
    const bool critical = (type[0] & 0x20) == 0;
    if (critical && big_endian(stored.data()) != static_cast<uint32_t>(crc))
      return "PNG chunk " + type + " is damaged: its CRC does not match";
    if (type == "IEND") return "";
  }
}

// Marker segments and entropy-coded data up to the EOI marker.
std::string jpeg_damage(Reader& in) {
  const std::string cut_short = "Premature end of JPEG file";
  auto marker_after_data = [&in]() -> std::optional<unsigned char> {
    // Inside entropy-coded data 0xFF is followed by 0 (a stuffed byte), a restart marker or more
    // fill bytes; anything else is the next marker.
    for (;;) {
      auto b = in.byte();
      if (!b) return std::nullopt;
      if (*b != 0xFF) continue;
      std::optional<unsigned char> next;
      do next = in.byte();
      while (next && *next == 0xFF);
      if (!next) return std::nullopt;
      if (*next != 0 && (*next < 0xD0 || *next > 0xD7)) return next;
    }
  };
  auto next_marker = [&in]() -> std::optional<unsigned char> {
    // Stray bytes before a marker are passed over, as the decoder does with a warning.
    std::optional<unsigned char> b;
    do b = in.byte();
    while (b && *b != 0xFF);
    while (b && *b == 0xFF) b = in.byte();
    return b;
  };
  std::array<unsigned char, 2> soi{};
  if (!in.read(soi.data(), soi.size())) return cut_short;
  std::optional<unsigned char> marker = next_marker();
  for (;;) {
    if (!marker) return cut_short;
    if (*marker == 0xD9) return "";
    if (*marker == 0x01 || *marker == 0xD8 || (*marker >= 0xD0 && *marker <= 0xD7)) {
      marker = next_marker();
      continue;
    }
    std::array<unsigned char, 2> length{};
    if (!in.read(length.data(), length.size())) return cut_short;
    const unsigned size = unsigned{length[0]} << 8 | length[1];
    if (size < 2) return "JPEG segment has an invalid length";
    if (!in.skip(size - 2)) return cut_short;
    marker = *marker == 0xDA ? marker_after_data() : next_marker();
  }
}

// The RIFF container and each chunk in it lie within the file.
std::string webp_damage(Reader& in) {
  std::array<unsigned char, 12> head{};
  if (!in.read(head.data(), head.size())) return "WebP file cut short in its header";
  uint64_t left = little_endian(head.data() + 4);
  if (left < 4) return "WebP file has an invalid RIFF size";
  left -= 4;
  while (left > 0) {
    std::array<unsigned char, 8> chunk{};
    if (left < chunk.size() || !in.read(chunk.data(), chunk.size()))
      return "WebP file cut short before the end of its RIFF data";
    left -= chunk.size();
    const uint64_t size = little_endian(chunk.data() + 4) + (little_endian(chunk.data() + 4) & 1);
    const std::string type(reinterpret_cast<const char*>(chunk.data()), 4);
    if (size > left || !in.skip(size)) return "WebP file cut short inside its " + type + " chunk";
    left -= size;
  }
  return "";
}

// Data sub-blocks up to their terminator; false when the file ends first.
bool skip_sub_blocks(Reader& in) {
  for (;;) {
    auto size = in.byte();
    if (!size) return false;
    if (*size == 0) return true;
    if (!in.skip(*size)) return false;
  }
}

// Blocks up to the trailer. A file that ends between two whole blocks has every picture it
// names complete, as many writers leave out the trailer; a file that ends inside a block is cut.
std::string gif_damage(Reader& in) {
  const std::string cut_short = "GIF file cut short inside a block";
  std::array<unsigned char, 13> head{};
  if (!in.read(head.data(), head.size())) return "GIF file cut short in its header";
  auto colour_table_size = [](unsigned char flags) -> uint64_t {
    return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
  };
  if (!in.skip(colour_table_size(head[10]))) return cut_short;
  for (;;) {
    auto block = in.byte();
    if (!block || *block == 0x3B) return "";
    if (*block == 0x21) {
      if (!in.skip(1) || !skip_sub_blocks(in)) return cut_short;
    } else if (*block == 0x2C) {
      std::array<unsigned char, 9> descriptor{};
      if (!in.read(descriptor.data(), descriptor.size()) ||
          !in.skip(colour_table_size(descriptor[8]) + 1) || !skip_sub_blocks(in))
        return cut_short;
    } else {
      return "";  // what follows the pictures is the decoder's to judge
    }
  }
}

bool read_at(int fd, uint64_t offset, unsigned char* into, size_t size) {
  while (size > 0) {
    ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
    if (got <= 0) return false;
    into += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

// The first directory of a classic or big TIFF: where its pictures' pieces lie.
class TiffDirectory {
 public:
  TiffDirectory(int fd, uint64_t file_size) : fd_(fd), file_size_(file_size) {}

  // Reads the header and the first directory; false when either lies past the end.
  bool read() {
    std::array<unsigned char, 16> head{};
    if (!read_at(fd_, 0, head.data(), 8)) return false;
    little_ = head[0] == 'I';
    big_ = number(head.data() + 2, 2) == 43;
    uint64_t directory = number(head.data() + 4, 4);
    if (big_) {
      if (!read_at(fd_, 8, head.data() + 8, 8)) return false;
      directory = number(head.data() + 8, 8);
    }
    const size_t count_size = big_ ? 8 : 2, entry_size = big_ ? 20 : 12;
    std::array<unsigned char, 8> count{};
    if (!read_at(fd_, directory, count.data(), count_size)) return false;
    const uint64_t entries = number(count.data(), count_size);
    if (entries > file_size_ / entry_size) return false;
    entries_.resize(entries * entry_size);
    return read_at(fd_, directory + count_size, entries_.data(), entries_.size());
  }

  // The values of `tag` (integers only), or nothing when the directory lacks it or they lie
  // past the end.
  std::optional<std::vector<uint64_t>> values(unsigned tag) const {
    const size_t entry_size = big_ ? 20 : 12, field = big_ ? 8 : 4;
    for (size_t at = 0; at + entry_size <= entries_.size(); at += entry_size) {
      const unsigned char* entry = entries_.data() + at;
      if (number(entry, 2) != tag) continue;
      const unsigned type = unsigned(number(entry + 2, 2));
      const size_t width = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
      const uint64_t count = number(entry + 4, field);
      if (width == 0 || count > file_size_ / width) return std::nullopt;
      std::vector<unsigned char> raw(count * width);
      if (raw.size() <= field)
        std::memcpy(raw.data(), entry + 4 + field, raw.size());
      else if (!read_at(fd_, number(entry + 4 + field, field), raw.data(), raw.size()))
        return std::nullopt;
      std::vector<uint64_t> out(count);
      for (uint64_t i = 0; i < count; ++i) out[i] = number(raw.data() + i * width, width);
      return out;
    }
    return std::nullopt;
  }

 private:
  uint64_t number(const unsigned char* p, size_t width) const {
    uint64_t n = 0;
    for (size_t i = 0; i < width; ++i) n = n << 8 | p[little_ ? width - 1 - i : i];
    return n;
  }

  int fd_;
  uint64_t file_size_;
  bool little_ = true, big_ = false;
  std::vector<unsigned char> entries_;
};

// Every strip or tile of the first picture (the one decoded) lies within the file.
std::string tiff_damage(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "";
  const auto file_size = static_cast<uint64_t>(st.st_size);
  TiffDirectory directory(fd, file_size);
  if (!directory.read()) return "TIFF file cut short before the end of its first directory";
  for (auto [offsets_tag, counts_tag] : {std::pair{273u, 279u}, std::pair{324u, 325u}}) {
    auto offsets = directory.values(offsets_tag);
    auto counts = directory.values(counts_tag);
    if (!offsets || !counts) continue;
    if (offsets->size() != counts->size()) return "TIFF file is damaged: its piece lists differ";
    for (size_t i = 0; i < offsets->size(); ++i)
      if ((*offsets)[i] > file_size || (*counts)[i] > file_size - (*offsets)[i])
        return "TIFF file cut short: piece " + std::to_string(i) + " of its picture lies past " +
               "the end of the file";
    return "";
  }
  return "";  // a picture without piece lists is the decoder's to judge
}

}  // namespace

std::string damage_in(int fd, const char* loader) {
  Reader in(fd);
  const std::string_view name = loader;
  if (name == "pngload_source") return png_damage(in);
  if (name == "jpegload_source") return jpeg_damage(in);
  if (name == "webpload_source") return webp_damage(in);
  if (name == "gifload_source") return gif_damage(in);
  if (name == "tiffload_source") return tiff_damage(fd);
  return "";
}

}  // namespace kestrune::image_library
