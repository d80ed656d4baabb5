#include "helpers/png_writer.hpp"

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

#include "helpers/worker_threads.hpp"

namespace helpers::png_writer {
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

// One row as bytes in file order (16-bit samples big-endian).
void raw_row(const Pixels& p, uint32_t y, uint8_t* out) {
  size_t samples = size_t{p.width} * p.bands;
  if (!p.sixteen_bit) {
    std::memcpy(out, p.data.get() + y * samples, samples);
    return;
  }
  const auto* in = reinterpret_cast<const uint16_t*>(p.data.get()) + y * samples;
  for (size_t i = 0; i < samples; ++i) {
    out[2 * i] = uint8_t(in[i] >> 8);
    out[2 * i + 1] = uint8_t(in[i]);
  }
}

uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  int p = int(a) + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters `row` against `prior` with each of the five filters and keeps the one whose bytes,
// read as signed, sum smallest: the usual predictor of the best compression.
void filter_row(const uint8_t* row, const uint8_t* prior, size_t n, size_t bpp, uint8_t* out,
                std::array<std::vector<uint8_t>, 5>& trial) {
  for (auto& t : trial) t.resize(n);
  for (size_t i = 0; i < n; ++i) {
    uint8_t a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
    trial[0][i] = row[i];
    trial[1][i] = uint8_t(row[i] - a);
    trial[2][i] = uint8_t(row[i] - b);
    trial[3][i] = uint8_t(row[i] - ((int(a) + b) >> 1));
    trial[4][i] = uint8_t(row[i] - paeth(a, b, c));
  }
  size_t best = 0;
  uint64_t best_cost = UINT64_MAX;
  for (size_t f = 0; f < 5; ++f) {
    uint64_t cost = 0;
    for (uint8_t v : trial[f]) cost += v < 128 ? v : 256 - v;
    if (cost < best_cost) best_cost = cost, best = f;
  }
  out[0] = uint8_t(best);
  std::memcpy(out + 1, trial[best].data(), n);
}

struct Band {
  std::string compressed;  // raw deflate, ending on a byte boundary
  uLong adler = 0;         // of the filtered bytes
  size_t size = 0;         // of the filtered bytes
  bool ok = false;
};

struct DeflateEnd {
  void operator()(z_stream* z) const { deflateEnd(z); }
};

// Compresses one band's filtered `data` through `scratch`; `history` is the filtered end of the
// band before (empty for the first).
bool compress(Band& band, std::string_view data, std::string_view history, bool last,
              std::string& scratch) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  std::unique_ptr<z_stream, DeflateEnd> guard(&z);
  if (!history.empty() && deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(history.data()),
                                               uInt(history.size())) != Z_OK)
    return false;
  scratch.resize(deflateBound(&z, uLong(data.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(scratch.data());
  z.avail_out = uInt(scratch.size());
  int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  if (result != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) return false;
  // Copied out at its real size: the worst-case buffer is as large as the raw band.
  band.compressed.assign(scratch, 0, scratch.size() - z.avail_out);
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
  run_workers(band_count, [&] {
    std::vector<uint8_t> row(row_bytes), prior(row_bytes);
    std::array<std::vector<uint8_t>, 5> trial;
    std::string filtered, scratch;
    for (uint32_t b; (b = next.fetch_add(1)) < band_count;) {
      uint32_t y0 = b * band_rows, y1 = std::min(p.height, y0 + band_rows);
      uint32_t from = y0 > history_rows ? y0 - history_rows : 0;
      filtered.resize(size_t{y1 - from} * filtered_row);
      if (from > 0)
        raw_row(p, from - 1, prior.data());
      else
        std::fill(prior.begin(), prior.end(), 0);
      for (uint32_t y = from; y < y1; ++y) {
        raw_row(p, y, row.data());
        filter_row(row.data(), prior.data(), row_bytes, bpp,
                   reinterpret_cast<uint8_t*>(filtered.data()) + size_t{y - from} * filtered_row,
                   trial);
        std::swap(row, prior);
      }
      std::string_view all(filtered);
      size_t before = size_t{y0 - from} * filtered_row;
      std::string_view history =
          all.substr(before - std::min(window, before), std::min(window, before));
      bands[b].ok = compress(bands[b], all.substr(before), history, b + 1 == band_count, scratch);
    }
  });

  std::string zlib_stream = {char(0x78), char(0x9c)};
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

}  // namespace helpers::png_writer
