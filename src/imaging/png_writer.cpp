#include "imaging/png_writer.hpp"

#include <vips/vips.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/deleter.hpp"
#include "imaging/worker_threads.hpp"

namespace kestrune::helpers::png_writer {
namespace {

using image_core::Pixels;

constexpr size_t window = 32 * 1024;  // deflate's history: what a band is primed with
constexpr uint32_t min_band_rows = 16;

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
  uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), uInt(out.size() - start));
  put32(out, static_cast<uint32_t>(crc));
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

// Room for bytes that are written before they are read: grown without zero-filling.
class Room {
 public:
  uint8_t* get(size_t bytes) {
    if (bytes > size_) {
      data_ = std::make_unique_for_overwrite<uint8_t[]>(bytes);
      size_ = bytes;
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

struct Band {
  std::string compressed;  // raw deflate, ending on a byte boundary
  uLong adler = 0;         // of the filtered bytes
  size_t size = 0;         // of the filtered bytes
  bool ok = false;
};

// Z_FILTERED at level 7 with matches searched twice as far (level 7 looks at 256 earlier
// places; level 8 at 1024 takes twice the time for 2 % less): files come out no larger than
// those of common encoders at their defaults, where the default strategy at level 6 gave 5 to
// 12 % more on textured and large designs. The other settings are level 7's own.
constexpr int kLevel = 7;
constexpr int kMaxChain = 512;

// The zlib stream header for kLevel: deflate, 32 KiB window, the level's speed class.
constexpr std::array<char, 2> zlib_header() {
  return kLevel >= 7 ? std::array<char, 2>{0x78, char(0xda)}
                     : std::array<char, 2>{0x78, char(0x9c)};
}

// Compresses one band's filtered `data` through `scratch`; `history` is the filtered end of the
// band before (empty for the first).
bool compress(Band& band, std::string_view data, std::string_view history, bool last,
              Room& scratch) {
  z_stream z{};
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) return false;
  kestrune::Unique<z_stream, &deflateEnd> guard(&z);
  if (deflateTune(&z, 8, 32, 128, kMaxChain) != Z_OK) return false;
  if (!history.empty() && deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(history.data()),
                                               uInt(history.size())) != Z_OK)
    return false;
  size_t room = deflateBound(&z, uLong(data.size())) + 16;
  uint8_t* out = scratch.get(room);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = out;
  z.avail_out = uInt(room);
  int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  if (result != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) return false;
  // Copied out at its real size: the worst-case room is as large as the raw band.
  band.compressed.assign(reinterpret_cast<const char*>(out), room - z.avail_out);
  band.adler = adler32(1, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
  band.size = data.size();
  return true;
}

}  // namespace

std::optional<std::string> encode(const Pixels& p) {
  auto type = colour_type(p);
  if (!type || p.width == 0 || p.height == 0) return std::nullopt;
  const size_t bpp = size_t{p.bands} * (p.sixteen_bit ? 2 : 1);
  const size_t row_bytes = bpp * p.width;
  // Bands of at most ~1 MiB of rows, so every core has several.
  const uint32_t band_rows =
      std::max<uint32_t>(min_band_rows, uint32_t(std::max<size_t>(1, (1 << 20) / row_bytes)));
  const uint32_t band_count = (p.height + band_rows - 1) / band_rows;
  std::vector<Band> bands(band_count);

  // Each band filters the rows before it that deflate's history reaches as well (filtering
  // depends on the raw rows only, so they come out as the band before produced them): bands
  // never wait for each other and only compressed data is kept.
  const size_t filtered_row = row_bytes + 1;
  const auto history_rows = static_cast<uint32_t>((window + filtered_row - 1) / filtered_row);
  std::atomic<uint32_t> next{0};
  const std::vector<uint8_t> zero_row(row_bytes, 0);
  run_workers(band_count, [&] {
    std::vector<uint8_t> converted[2];  // 16-bit rows in file order
    Room filtered, scratch;
    for (uint32_t b; (b = next.fetch_add(1)) < band_count;) {
      uint32_t y0 = b * band_rows, y1 = std::min(p.height, y0 + band_rows);
      uint32_t from = y0 > history_rows ? y0 - history_rows : 0;
      uint8_t* rows = filtered.get(size_t{y1 - from} * filtered_row);
      const uint8_t* prior = from > 0 ? file_row(p, from - 1, converted[1]) : zero_row.data();
      for (uint32_t y = from; y < y1; ++y) {
        // Converted rows alternate between the two buffers, so the row above stays intact.
        const uint8_t* row = file_row(p, y, converted[(y - from) & 1]);
        filter_row(row, prior, row_bytes, bpp, rows + size_t{y - from} * filtered_row);
        prior = row;
      }
      std::string_view all(reinterpret_cast<const char*>(rows), size_t{y1 - from} * filtered_row);
      size_t before = size_t{y0 - from} * filtered_row;
      std::string_view history =
          all.substr(before - std::min(window, before), std::min(window, before));
      bands[b].ok = compress(bands[b], all.substr(before), history, b + 1 == band_count, scratch);
    }
  });

  const auto opening = zlib_header();
  std::string zlib_stream(opening.begin(), opening.end());
  size_t total = 6;
  for (const auto& band : bands) total += band.compressed.size();
  zlib_stream.reserve(total);
  uLong adler = adler32(0, nullptr, 0);
  for (auto& band : bands) {
    if (!band.ok) return std::nullopt;
    zlib_stream += band.compressed;
    adler = adler32_combine(adler, band.adler, z_off_t(band.size));
    band = Band{};
  }
  put32(zlib_stream, static_cast<uint32_t>(adler));

  std::string header;
  put32(header, p.width);
  put32(header, p.height);
  header += char(p.sixteen_bit ? 16 : 8);
  header += char(*type);
  header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  put_chunk(png, "IHDR", header);
  constexpr size_t max_chunk = size_t{1} << 26;
  for (size_t at = 0; at < zlib_stream.size(); at += max_chunk)
    put_chunk(png, "IDAT", std::string_view(zlib_stream).substr(at, max_chunk));
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace kestrune::helpers::png_writer
