#include "imaging/png_writer.hpp"

#include <libdeflate.h>
#include <vips/vips.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/deleter.hpp"
#include "imaging/worker_threads.hpp"
#include "models/list_room.hpp"

namespace kestrune::imaging::png_writer {
namespace {

using image_core::Pixels;

std::optional<uint8_t> colour_type(const Pixels& p) {
  bool rgb =
      p.interpretation == VIPS_INTERPRETATION_sRGB || p.interpretation == VIPS_INTERPRETATION_RGB16;
  bool grey =
      p.interpretation == VIPS_INTERPRETATION_B_W || p.interpretation == VIPS_INTERPRETATION_GREY16;
  if (grey && p.bands == 1) return 0;
  if (grey && p.bands == 2) return 4;
  if (rgb && p.bands == 3) return 2;
  if (rgb && p.bands == 4) return 6;
  return std::nullopt;
}

void put32(std::string& out, uint32_t v) {
  out += char(v >> 24);
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}

void put_chunk(std::string& out, const char* type, std::string_view data) {
  put32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  put32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Row `y` as bytes in file order: the pixels themselves for 8-bit samples, else converted into
// `scratch` (16-bit samples big-endian).
const uint8_t* file_row(const Pixels& p, uint32_t y, std::vector<uint8_t>& scratch) {
  size_t samples = size_t{p.width} * p.bands;
  if (!p.sixteen_bit) return p.data.get() + y * samples;
  scratch.resize(2 * samples);
  const auto* in = reinterpret_cast<const uint16_t*>(p.data.get()) + y * samples;
  for (size_t i = 0; i < samples; ++i) {
    scratch[2 * i] = uint8_t(in[i] >> 8);
    scratch[2 * i + 1] = uint8_t(in[i]);
  }
  return scratch.data();
}

// Room for bytes that are written before they are read: grown without zero-filling. A band's
// room is mapped afresh for every image, and faulting it in page by page was a large part of
// the time of writing a flat design: it asks for huge pages.
class Room {
 public:
  uint8_t* get(size_t bytes) {
    if (bytes > size_) {
      data_ = std::make_unique_for_overwrite<uint8_t[]>(bytes);
      size_ = bytes;
      kestrune::models::advise_huge_pages(data_.get(), bytes);
    }
    return data_.get();
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

// The five predictors of one byte, from its left (a), upper (b) and upper-left (c) neighbours.
// Branch-free on plain integers, so the compiler turns a row's loop into vector code.
inline int paeth(int a, int b, int c) {
  int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  int nearest_bc = pb <= pc ? b : c;
  return pa <= pb && pa <= pc ? a : nearest_bc;
}

// A filtered byte's weight in the choice of filter: its distance from zero, read as signed.
inline uint32_t weight(int filtered) {
  return static_cast<uint32_t>(std::abs(static_cast<int>(static_cast<int8_t>(filtered))));
}

using Costs = std::array<uint64_t, 5>;

// Adds the weights of `count` bytes `x` under each filter, given each byte's left (a), upper (b)
// and upper-left (c) neighbour. One pass for all five filters and nothing stored; the sums of a
// stretch fit 32 bits, which keeps the loop in narrow vector lanes.
void add_costs(const uint8_t* x, const uint8_t* a, const uint8_t* b, const uint8_t* c, size_t count,
               Costs& costs) {
  constexpr size_t stretch = size_t{1} << 24;  // 2^24 bytes of weight at most 128 each
  for (size_t start = 0; start < count; start += stretch) {
    size_t end = std::min(count, start + stretch);
    uint32_t none = 0, sub = 0, up = 0, average = 0, predicted = 0;
    for (size_t i = start; i < end; ++i) {
      int xi = x[i], ai = a[i], bi = b[i], ci = c[i];
      none += weight(xi);
      sub += weight(xi - ai);
      up += weight(xi - bi);
      average += weight(xi - ((ai + bi) >> 1));
      predicted += weight(xi - paeth(ai, bi, ci));
    }
    costs[0] += none, costs[1] += sub, costs[2] += up, costs[3] += average, costs[4] += predicted;
  }
}

// Writes `count` bytes `x` under `filter` into `out`, with the neighbours as for add_costs.
void apply_filter(uint8_t filter, const uint8_t* x, const uint8_t* a, const uint8_t* b,
                  const uint8_t* c, size_t count, uint8_t* out) {
  switch (filter) {
    case 0:
      std::memcpy(out, x, count);
      return;
    case 1:
      for (size_t i = 0; i < count; ++i) out[i] = uint8_t(x[i] - a[i]);
      return;
    case 2:
      for (size_t i = 0; i < count; ++i) out[i] = uint8_t(x[i] - b[i]);
      return;
    case 3:
      for (size_t i = 0; i < count; ++i) out[i] = uint8_t(x[i] - ((a[i] + b[i]) >> 1));
      return;
    default:
      for (size_t i = 0; i < count; ++i) out[i] = uint8_t(x[i] - paeth(a[i], b[i], c[i]));
  }
}

// Filters `row` against `prior` (n bytes each) with the filter whose bytes, read as signed, sum
// smallest: the usual predictor of the best compression. The first `bpp` bytes have no left
// neighbours (they count as zero); every later byte's are `bpp` bytes back in the same rows.
void filter_row(const uint8_t* row, const uint8_t* prior, size_t n, size_t bpp, uint8_t* out) {
  static constexpr uint8_t zeros[8] = {};
  const size_t head = std::min(n, bpp);
  Costs costs{};
  add_costs(row, zeros, prior, zeros, head, costs);
  add_costs(row + head, row, prior + head, prior, n - head, costs);
  auto best = static_cast<uint8_t>(std::min_element(costs.begin(), costs.end()) - costs.begin());
  out[0] = best;
  apply_filter(best, row, zeros, prior, zeros, head, out + 1);
  apply_filter(best, row + head, row, prior + head, prior, n - head, out + 1 + head);
}

// Reads a raw deflate stream bit by bit, least significant bit first, as the format packs it.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t bytes) : data_(data), bytes_(bytes) {}

  size_t position() const { return at_; }
  bool overrun() const { return at_ > bytes_ * 8; }

  // The next `count` bits (at most 24) without consuming them; beyond the end they read as 0.
  uint32_t peek(unsigned count) const {
    const size_t byte = at_ / 8;
    uint32_t value = 0;
    if (byte + 4 <= bytes_) {
      std::memcpy(&value, data_ + byte, 4);  // little-endian machines only, as the build is
    } else {
      for (size_t i = 0; byte + i < bytes_ && i < 4; ++i)
        value |= uint32_t(data_[byte + i]) << (8 * i);
    }
    return (value >> (at_ % 8)) & ((uint32_t{1} << count) - 1);
  }
  uint32_t take(unsigned count) {
    const uint32_t value = peek(count);
    at_ += count;
    return value;
  }
  void skip(size_t count) { at_ += count; }
  void to_byte_boundary() { at_ = (at_ + 7) / 8 * 8; }

 private:
  const uint8_t* data_;
  size_t bytes_;
  size_t at_ = 0;
};

// A canonical Huffman code as a lookup table over the next 15 bits: symbol and code length.
class HuffmanTable {
 public:
  static constexpr unsigned max_bits = 15;

  // False for lengths that are no prefix code (over-subscribed).
  bool build(const uint8_t* lengths, size_t symbols) {
    std::array<uint32_t, max_bits + 1> count{};
    for (size_t s = 0; s < symbols; ++s) ++count[lengths[s]];
    count[0] = 0;
    std::array<uint32_t, max_bits + 1> next{};
    uint32_t code = 0;
    for (unsigned bits = 1; bits <= max_bits; ++bits) {
      code = (code + count[bits - 1]) << 1;
      next[bits] = code;
      if (code + count[bits] > (uint32_t{1} << bits)) return false;
    }
    entries_.assign(size_t{1} << max_bits, 0);
    for (size_t s = 0; s < symbols; ++s) {
      const unsigned bits = lengths[s];
      if (bits == 0) continue;
      const uint32_t reversed = reverse(next[bits]++, bits);
      for (size_t fill = reversed; fill < entries_.size(); fill += size_t{1} << bits)
        entries_[fill] = uint16_t(s << 4 | bits);
    }
    return true;
  }

  // The next symbol, or -1 where no code matches.
  int decode(BitReader& in) const {
    const uint16_t entry = entries_[in.peek(max_bits)];
    if ((entry & 15) == 0) return -1;
    in.skip(entry & 15);
    return entry >> 4;
  }

 private:
  static uint32_t reverse(uint32_t code, unsigned bits) {
    uint32_t out = 0;
    for (unsigned i = 0; i < bits; ++i) out |= ((code >> i) & 1) << (bits - 1 - i);
    return out;
  }

  std::vector<uint16_t> entries_;
};

// Where the last block of a raw deflate stream begins and where its end-of-block code ends, in
// bits from the start of the stream.
struct LastBlock {
  size_t header = 0;
  size_t end = 0;
};

// Walks the blocks of a complete raw deflate stream without producing its output, just far
// enough to find where each block ends.
class BlockWalker {
 public:
  BlockWalker(const uint8_t* data, size_t bytes) : in_(data, bytes) {}

  std::optional<LastBlock> last_block() {
    for (;;) {
      const size_t header = in_.position();
      const bool final = in_.take(1) != 0;
      const uint32_t type = in_.take(2);
      const bool walked = type == 0   ? skip_stored()
                          : type == 1 ? use_fixed_codes() && skip_coded()
                          : type == 2 ? read_dynamic_codes() && skip_coded()
                                      : false;
      if (!walked || in_.overrun()) return std::nullopt;
      if (final) return LastBlock{header, in_.position()};
    }
  }

 private:
  bool skip_stored() {
    in_.to_byte_boundary();
    const uint32_t length = in_.take(16);
    if ((in_.take(16) ^ 0xffff) != length) return false;
    in_.skip(size_t{length} * 8);
    return true;
  }

  bool use_fixed_codes() {
    std::array<uint8_t, 288 + 32> lengths{};
    std::fill(lengths.begin(), lengths.begin() + 144, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    std::fill(lengths.begin() + 280, lengths.begin() + 288, 8);
    std::fill(lengths.begin() + 288, lengths.end(), 5);
    return literals_.build(lengths.data(), 288) && distances_.build(lengths.data() + 288, 32);
  }

  bool read_dynamic_codes() {
    static constexpr uint8_t order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};
    const uint32_t literal_count = in_.take(5) + 257, distance_count = in_.take(5) + 1;
    const uint32_t length_code_count = in_.take(4) + 4;
    std::array<uint8_t, 19> length_lengths{};
    for (uint32_t i = 0; i < length_code_count; ++i)
      length_lengths[order[i]] = uint8_t(in_.take(3));
    HuffmanTable length_code;
    if (!length_code.build(length_lengths.data(), length_lengths.size())) return false;
    std::array<uint8_t, 288 + 32> lengths{};
    const uint32_t total = literal_count + distance_count;
    for (uint32_t at = 0; at < total;) {
      const int symbol = length_code.decode(in_);
      if (symbol < 0 || in_.overrun()) return false;
      if (symbol < 16) {
        lengths[at++] = uint8_t(symbol);
        continue;
      }
      if (symbol == 16 && at == 0) return false;
      const uint8_t value = symbol == 16 ? lengths[at - 1] : 0;
      const uint32_t repeat = symbol == 16   ? 3 + in_.take(2)
                              : symbol == 17 ? 3 + in_.take(3)
                                             : 11 + in_.take(7);
      if (at + repeat > total) return false;
      std::fill_n(lengths.begin() + at, repeat, value);
      at += repeat;
    }
    return literals_.build(lengths.data(), literal_count) &&
           distances_.build(lengths.data() + literal_count, distance_count);
  }

  // Literals, and lengths with their distances, up to the end-of-block code.
  bool skip_coded() {
    for (;;) {
      const int symbol = literals_.decode(in_);
      if (symbol < 0 || symbol > 285 || in_.overrun()) return false;
      if (symbol < 256) continue;
      if (symbol == 256) return true;
      const int length_code = symbol - 257;
      in_.skip(length_code < 8 || length_code == 28 ? 0 : size_t(length_code - 4) / 4);
      const int distance_code = distances_.decode(in_);
      if (distance_code < 0 || distance_code > 29) return false;
      in_.skip(distance_code < 4 ? 0 : size_t(distance_code - 2) / 2);
    }
  }

  BitReader in_;
  HuffmanTable literals_, distances_;
};

// Turns a complete raw deflate stream into one that another can follow: its last block no longer
// closes the stream, and an empty stored block brings the end to a byte boundary (the ending a
// zlib sync flush writes).
bool leave_open(std::string& stream) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  const auto last = BlockWalker(bytes, stream.size()).last_block();
  if (!last) return false;
  stream[last->header / 8] = char(bytes[last->header / 8] & ~(1u << (last->header % 8)));
  // After the end-of-block code: a stored block's three header bits (zero), zeros up to the
  // byte boundary, then its empty length and the length's complement.
  const size_t kept = (last->end + 3 + 7) / 8;
  stream.resize(kept, '\0');
  if (last->end % 8 != 0) {
    char& partial = stream[last->end / 8];
    partial = char(uint8_t(partial) & ((1u << (last->end % 8)) - 1));
  }
  for (size_t at = last->end / 8 + (last->end % 8 != 0); at < kept; ++at) stream[at] = '\0';
  stream.append("\x00\x00\xff\xff", 4);
  return true;
}

// One band of rows as raw deflate data, the stream left open after all but the last band.
struct Band {
  std::string deflated;
  uint32_t crc = 0;    // of the deflated bytes
  uint32_t adler = 1;  // of the filtered bytes
  size_t size = 0;     // of the filtered bytes
  bool ok = false;
};

// Two deflate coders, chosen per image by which writes its sampled rows smaller:
// - libdeflate's level 8: on designs enlarged from small artwork (smooth, with grain) about 3 %
//   smaller than zlib and faster; each band starts without history, as libdeflate takes none.
// - zlib at level 7, Z_FILTERED (short matches become literals) with a 512-place match search,
//   each band primed with the 32 KiB of filtered rows before it: on grain that was shrunk
//   (large designs brought down to print width) and on photographs, 1 % to 4 % smaller than
//   libdeflate's level 8 at no more time, and on flat artwork faster than it.
enum class Coder { libdeflate, zlib };

constexpr int kLibdeflateLevel = 8;
constexpr int kZlibLevel = 7;
constexpr int kZlibSearch = 512;
constexpr size_t kWindow = 32 * 1024;  // deflate's history: what a zlib band is primed with

// Flat artwork (areas of one colour, smooth edges) shrinks to a few percent with any coder, and
// libdeflate's deep search spends much of the writer's time on it for little: it goes to zlib
// without a trial. An image is flat when deflate's fastest level shrinks the rows sampled over
// its height to at most this fraction (resized flat designs: about 1/70; textured ones: 1/4 to
// 1/10).
constexpr size_t kFlatRatio = 24;
// libdeflate is taken only where it writes the samples clearly smaller (by more than 1/200):
// the samples are a few rows of the image, and where the two coders come that close, the whole
// image can come out either way, and zlib's file is never larger than this writer's earlier ones.
constexpr std::pair<size_t, size_t> kLibdeflateMargin{201, 200};
constexpr size_t kSampleBytes = 72 * 1024;  // four rows of a 4500-pixel RGBA design
constexpr uint32_t kSamples = 8;

// Bands hold about this many filtered bytes, whatever the machine: the file's bytes depend on
// where the bands begin, and so must follow from the image alone. Large enough that a band's
// start without history (libdeflate) costs little, small enough that a print-size design
// (97 MB of filtered rows) gives every core of a large machine several bands.
constexpr size_t kBandBytes = size_t{4} << 20;
constexpr size_t kZlibBandBytes = size_t{1} << 20;

struct Compressor {
  explicit Compressor(int level) : handle(libdeflate_alloc_compressor(level)) {}
  kestrune::Unique<libdeflate_compressor, &libdeflate_free_compressor> handle;
};

// A zlib deflate stream without header or checksum (raw), set up as the zlib coder above.
class ZlibStream {
 public:
  ZlibStream() { ready_ = deflateInit2(&z_, kZlibLevel, Z_DEFLATED, -15, 8, Z_FILTERED) == Z_OK; }
  ~ZlibStream() {
    if (ready_) deflateEnd(&z_);
  }
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;

  // Deflates `data` after `history` into `out` (room for `room` bytes), closing the stream when
  // `last`, else ending on a byte boundary with the stream left open (a sync flush). The size
  // written, or nothing.
  std::optional<size_t> deflate_into(std::string_view data, std::string_view history, bool last,
                                     uint8_t* out, size_t room) {
    // A reset takes the level's own search settings back, so the search is set after it.
    if (!ready_ || deflateReset(&z_) != Z_OK || deflateTune(&z_, 8, 32, 128, kZlibSearch) != Z_OK)
      return std::nullopt;
    if (!history.empty() &&
        deflateSetDictionary(&z_, reinterpret_cast<const Bytef*>(history.data()),
                             uInt(history.size())) != Z_OK)
      return std::nullopt;
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z_.avail_in = uInt(data.size());
    z_.next_out = out;
    z_.avail_out = uInt(room);
    const int result = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (result != (last ? Z_STREAM_END : Z_OK) || z_.avail_in != 0) return std::nullopt;
    return room - z_.avail_out;
  }

  size_t bound(size_t bytes) {
    return (ready_ ? deflateBound(&z_, uLong(bytes)) : bytes + bytes / 8 + 64) + 16;
  }

 private:
  z_stream z_{};
  bool ready_ = false;
};

// What compresses the bands of one worker, for either coder.
struct BandCoder {
  explicit BandCoder(Coder coder) : coder(coder), libdeflate(kLibdeflateLevel) {}
  Coder coder;
  Compressor libdeflate;
  ZlibStream zlib;
  Room scratch;
};

constexpr std::string_view zlib_header{"\x78\xda", 2};  // deflate, 32 KiB window, best class

// The raw deflate data of one band's filtered `data`, left open unless `last`.
std::optional<std::string> deflate_band(std::string_view data, std::string_view history, bool last,
                                        BandCoder& coder) {
  if (coder.coder == Coder::zlib) {
    const size_t room = coder.zlib.bound(data.size());
    uint8_t* out = coder.scratch.get(room);
    auto written = coder.zlib.deflate_into(data, history, last, out, room);
    if (!written) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out), *written);
  }
  auto* compressor = coder.libdeflate.handle.get();
  if (!compressor) return std::nullopt;
  const size_t room = libdeflate_deflate_compress_bound(compressor, data.size());
  uint8_t* out = coder.scratch.get(room);
  const size_t written =
      libdeflate_deflate_compress(compressor, data.data(), data.size(), out, room);
  if (written == 0) return std::nullopt;
  std::string stream(reinterpret_cast<const char*>(out), written);
  if (!last && !leave_open(stream)) return std::nullopt;
  return stream;
}

// Compresses one band's filtered `data` into `band`; every band but the last leaves the stream
// open.
bool compress(Band& band, std::string_view data, std::string_view history, bool last,
              BandCoder& coder) {
  auto stream = deflate_band(data, history, last, coder);
  if (!stream) return false;
  band.deflated = std::move(*stream);
  band.crc = libdeflate_crc32(0, band.deflated.data(), band.deflated.size());
  band.adler = libdeflate_adler32(1, data.data(), data.size());
  band.size = data.size();
  return true;
}

// Rows per band, from the image alone. zlib's bands are primed with the rows before them and
// lose nothing at their start, so they are small (about 1 MiB of rows, at least 16), which
// gives even small images bands for every core; libdeflate's start without history and are
// larger.
uint32_t rows_per_band(const Pixels& p, size_t row_bytes, Coder coder) {
  const size_t rows = coder == Coder::zlib ? std::max<size_t>(16, kZlibBandBytes / row_bytes)
                                           : kBandBytes / (row_bytes + 1);
  return uint32_t(std::clamp<size_t>(rows, 1, p.height));
}

// The IDAT chunks of the bands in order: as few as the format's chunk length allows, each
// written as its head (length and type), the bands' data and its checksum, so that the bands
// need not be joined in memory. The first chunk opens with the zlib stream's header, the last
// ends with its checksum.
void add_data_chunks(std::vector<Band>& bands, uint32_t adler, std::vector<std::string>& pieces) {
  constexpr size_t max_chunk = size_t{1} << 30;
  std::string trailer;
  put32(trailer, adler);
  for (size_t b = 0; b < bands.size();) {
    const bool opening = b == 0;
    std::string head;
    size_t length = opening ? zlib_header.size() : 0;
    size_t end = b;
    while (end < bands.size() && (end == b || length + bands[end].deflated.size() <= max_chunk))
      length += bands[end++].deflated.size();
    const bool closing = end == bands.size();
    if (closing) length += trailer.size();
    put32(head, static_cast<uint32_t>(length));
    head += "IDAT";
    if (opening) head += zlib_header;
    uint32_t crc = libdeflate_crc32(0, head.data() + 4, head.size() - 4);
    pieces.push_back(std::move(head));
    for (; b < end; ++b) {
      crc = uint32_t(crc32_combine(crc, bands[b].crc, z_off_t(bands[b].deflated.size())));
      pieces.push_back(std::move(bands[b].deflated));
    }
    std::string tail = closing ? trailer : std::string();
    crc = libdeflate_crc32(crc, tail.data(), tail.size());
    put32(tail, crc);
    pieces.push_back(std::move(tail));
  }
}

// Filters rows `y0` to `y1` (not included) into `out`, a filter byte and the row's bytes each,
// against the row above `y0` (`zero_row` above the first). 16-bit rows are turned to file order
// in `converted`.
void filter_rows(const Pixels& p, uint32_t y0, uint32_t y1, size_t row_bytes, size_t bpp,
                 const uint8_t* zero_row, std::vector<uint8_t> (&converted)[2], uint8_t* out) {
  const uint8_t* prior = y0 > 0 ? file_row(p, y0 - 1, converted[1]) : zero_row;
  for (uint32_t y = y0; y < y1; ++y) {
    // Converted rows alternate between the two buffers, so the row above stays intact.
    const uint8_t* row = file_row(p, y, converted[(y - y0) & 1]);
    filter_row(row, prior, row_bytes, bpp, out + size_t{y - y0} * (row_bytes + 1));
    prior = row;
  }
}

// The coder for the whole image: groups of rows spread over its height are filtered as the
// writer filters them and deflated at the fastest level; a flat image takes zlib, any other the
// coder that writes the groups smaller. One coder for every band keeps a textured design's flat
// margins from deciding for it. The groups are read on all cores; the choice does not depend on
// how many there are.
Coder coder_for(const Pixels& p, size_t row_bytes, size_t bpp, const uint8_t* zero_row) {
  const size_t filtered_row = row_bytes + 1;
  const auto rows = uint32_t(std::clamp<size_t>(kSampleBytes / filtered_row, 1, p.height));
  struct Sizes {
    size_t read = 0, fastest = 0, libdeflate = 0, zlib = 0;
    bool ok = true;
  };
  std::array<Sizes, kSamples> sizes{};
  std::atomic<uint32_t> next{0};
  run_workers(kSamples, [&] {
    std::vector<uint8_t> filtered(size_t{rows} * filtered_row);
    std::vector<uint8_t> converted[2];
    Compressor fastest(1), deep(kLibdeflateLevel);
    ZlibStream zlib;
    std::vector<uint8_t> out(zlib.bound(kSampleBytes) + kSampleBytes);
    for (uint32_t k; (k = next.fetch_add(1)) < kSamples;) {
      Sizes& s = sizes[k];
      const uint32_t y0 = (p.height - rows) * k / (kSamples - 1);
      filter_rows(p, y0, y0 + rows, row_bytes, bpp, zero_row, converted, filtered.data());
      const std::string_view sample(reinterpret_cast<const char*>(filtered.data()),
                                    std::min(filtered.size(), kSampleBytes));
      s.read = sample.size();
      if (!fastest.handle || !deep.handle) {
        s.ok = false;
        continue;
      }
      s.fastest = libdeflate_deflate_compress(fastest.handle.get(), sample.data(), sample.size(),
                                              out.data(), out.size());
      s.libdeflate = libdeflate_deflate_compress(deep.handle.get(), sample.data(), sample.size(),
                                                 out.data(), out.size());
      auto z = zlib.deflate_into(sample, {}, true, out.data(), out.size());
      s.ok = z.has_value();
      s.zlib = z.value_or(0);
    }
  });
  Sizes all;
  for (const auto& s : sizes) {
    all.ok = all.ok && s.ok;
    all.read += s.read, all.fastest += s.fastest;
    all.libdeflate += s.libdeflate, all.zlib += s.zlib;
  }
  if (!all.ok) return Coder::zlib;
  if (all.fastest * kFlatRatio <= all.read) return Coder::zlib;
  return all.libdeflate * kLibdeflateMargin.first < all.zlib * kLibdeflateMargin.second
             ? Coder::libdeflate
             : Coder::zlib;
}

// The filtered rows that prime a zlib band starting at `y0`: the end of the band before, up to
// deflate's window. Filtering depends on the raw rows only, so they come out as that band's did.
std::string_view history_before(const Pixels& p, uint32_t y0, size_t row_bytes, size_t bpp,
                                const uint8_t* zero_row, std::vector<uint8_t> (&converted)[2],
                                Room& room) {
  if (y0 == 0) return {};
  const size_t filtered_row = row_bytes + 1;
  const auto rows = uint32_t(std::min<size_t>(y0, (kWindow + filtered_row - 1) / filtered_row));
  uint8_t* out = room.get(size_t{rows} * filtered_row);
  filter_rows(p, y0 - rows, y0, row_bytes, bpp, zero_row, converted, out);
  const size_t bytes = size_t{rows} * filtered_row, kept = std::min(bytes, kWindow);
  return {reinterpret_cast<const char*>(out) + bytes - kept, kept};
}

}  // namespace

std::vector<std::string_view> Encoded::views() const {
  return {pieces.begin(), pieces.end()};
}

std::string Encoded::joined() const {
  size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  std::string all;
  all.reserve(total);
  for (const auto& piece : pieces) all += piece;
  return all;
}

std::optional<Encoded> encode_pieces(const Pixels& p) {
  auto type = colour_type(p);
  if (!type || p.width == 0 || p.height == 0) return std::nullopt;
  const size_t bpp = size_t{p.bands} * (p.sixteen_bit ? 2 : 1);
  const size_t row_bytes = bpp * p.width;
  const size_t filtered_row = row_bytes + 1;
  const std::vector<uint8_t> zero_row(row_bytes, 0);
  // An image of one libdeflate band has no band start to lose history at, and the trial would
  // cost as much as the image itself.
  const Coder coder = size_t{p.height} * filtered_row <= kBandBytes
                          ? Coder::libdeflate
                          : coder_for(p, row_bytes, bpp, zero_row.data());
  const uint32_t band_rows = rows_per_band(p, row_bytes, coder);
  const uint32_t band_count = (p.height + band_rows - 1) / band_rows;
  std::vector<Band> bands(band_count);

  // Filtering depends on the raw rows only, so a band needs nothing of the band before but its
  // last raw rows (for zlib's history, filtered again here): bands never wait for each other.
  std::atomic<uint32_t> next{0};
  run_workers(band_count, [&] {
    std::vector<uint8_t> converted[2];  // 16-bit rows in file order
    Room filtered, history_room;
    BandCoder band_coder(coder);
    for (uint32_t b; (b = next.fetch_add(1)) < band_count;) {
      const uint32_t y0 = b * band_rows, y1 = std::min(p.height, y0 + band_rows);
      uint8_t* rows = filtered.get(size_t{y1 - y0} * filtered_row);
      filter_rows(p, y0, y1, row_bytes, bpp, zero_row.data(), converted, rows);
      std::string_view data(reinterpret_cast<const char*>(rows), size_t{y1 - y0} * filtered_row);
      const std::string_view history =
          coder == Coder::zlib
              ? history_before(p, y0, row_bytes, bpp, zero_row.data(), converted, history_room)
              : std::string_view{};
      bands[b].ok = compress(bands[b], data, history, b + 1 == band_count, band_coder);
    }
  });

  uLong adler = adler32(0, nullptr, 0);
  for (const auto& band : bands) {
    if (!band.ok) return std::nullopt;
    adler = adler32_combine(adler, band.adler, z_off_t(band.size));
  }

  std::string header;
  put32(header, p.width);
  put32(header, p.height);
  header += char(p.sixteen_bit ? 16 : 8);
  header += char(*type);
  header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
  Encoded png;
  png.pieces.reserve(size_t{band_count} + 4);
  png.pieces.emplace_back("\x89PNG\r\n\x1a\n");
  put_chunk(png.pieces.back(), "IHDR", header);
  add_data_chunks(bands, static_cast<uint32_t>(adler), png.pieces);
  png.pieces.emplace_back();
  put_chunk(png.pieces.back(), "IEND", {});
  return png;
}

std::optional<std::string> encode(const Pixels& p) {
  auto pieces = encode_pieces(p);
  if (!pieces) return std::nullopt;
  return pieces->joined();
}

}  // namespace kestrune::imaging::png_writer
