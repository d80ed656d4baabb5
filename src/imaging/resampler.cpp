/*
 * Turns a source image into a new one of another size by two weighted passes. resize checks the
 * sizes and picks the sample type; run allocates the target, builds one weight table per axis and
 * lets workers draw bands of output rows from an atomic counter. For each band the needed input
 * rows are weighted by alpha and filtered across, then summed down the columns and stored. Bands
 * write separate target rows and only read the source and tables, so the two atomics are all that
 * workers use to coordinate.
 */
#include "imaging/resampler.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#include "imaging/worker_threads.hpp"

namespace kestrune::imaging::resampler {
namespace {

using image_core::Pixels;
using kestrune::Error;
using kestrune::Result;

// Output rows per unit of work: small enough that each thread's intermediate rows stay a few
// megabytes, large enough that the rows shared by neighbouring bands are rarely filtered twice.
constexpr uint32_t band_rows = 64;

double sinc(double x) {
  if (x == 0.0) return 1.0;
  double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// Must agree with the cut-offs in kernel_weight, since make_taps sizes its windows from this
// value.
double kernel_radius(Kernel kernel) {
  return kernel == Kernel::lanczos3 ? 3.0 : 1.0;
}

double kernel_weight(Kernel kernel, double x) {
  x = std::abs(x);
  if (kernel == Kernel::lanczos3) return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
  return x < 1.0 ? 1.0 - x : 0.0;
}

// For each output position along one axis: the first input position it reads and the weights
// of the consecutive input positions from there (normalised to sum 1).
struct Taps {
  std::vector<uint32_t> first;
  // At most `stride`; weight slots beyond the count stay zero.
  std::vector<uint32_t> count;
  std::vector<float> weights;  // `stride` per output position
  uint32_t stride = 0;

  const float* of(uint32_t i) const { return weights.data() + size_t{i} * stride; }
};

Taps make_taps(uint32_t in_size, uint32_t out_size, Kernel kernel) {
  double scale = double(out_size) / double(in_size);
  // Shrinking stretches the kernel over more input pixels, so it also filters out detail the
  // smaller image cannot hold.
  double stretch = std::max(1.0, 1.0 / scale);
  double support = kernel_radius(kernel) * stretch;
  Taps taps;
  // Wide enough for the open window of 2 * support pixels. Halving with lanczos3 gives stretch 2,
  // support 6 and stride 13.
  taps.stride = static_cast<uint32_t>(std::ceil(support) * 2 + 1);
  taps.first.resize(out_size);
  taps.count.resize(out_size);
  taps.weights.assign(size_t{out_size} * taps.stride, 0.0f);
  std::vector<double> w(taps.stride);
  for (uint32_t i = 0; i < out_size; ++i) {
    // The output pixel's centre in input coordinates. For 4 pixels to 2 with triangle, output 0
    // has centre 1.0 and support 2, so lo is -1, clamped to 0, and hi is 2. The raw weights 0.75,
    // 0.75, 0.25 are then divided by their sum, 1.75.
    double center = (i + 0.5) / scale;
    // Input pixel j sits at j + 0.5; only those strictly inside the support count.
    auto lo = static_cast<int64_t>(std::floor(center - 0.5 - support)) + 1;
    auto hi = static_cast<int64_t>(std::ceil(center - 0.5 + support)) - 1;
    // Taps beyond the image edge are dropped, not replaced; dividing by the sum of the rest keeps
    // edge pixels at full brightness.
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, int64_t{in_size} - 1);
    hi = std::min<int64_t>(hi, lo + taps.stride - 1);
    double sum = 0.0;
    uint32_t n = static_cast<uint32_t>(hi - lo + 1);
    for (uint32_t k = 0; k < n; ++k) {
      w[k] = kernel_weight(kernel, (double(lo + k) + 0.5 - center) / stretch);
      sum += w[k];
    }
    if (sum == 0.0) sum = 1.0;
    taps.first[i] = static_cast<uint32_t>(lo);
    taps.count[i] = n;
    float* out = taps.weights.data() + size_t{i} * taps.stride;
    for (uint32_t k = 0; k < n; ++k) out[k] = static_cast<float>(w[k] / sum);
  }
  return taps;
}

template <class T>
struct Job {
  const Pixels& source;
  Pixels& target;
  const Taps& across;  // along a row
  const Taps& down;    // along a column
  float max_value;

  const T* in() const { return reinterpret_cast<const T*>(source.data.get()); }
  T* out() const { return reinterpret_cast<T*>(target.data.get()); }
  // Channels per pixel, unlike the bands of output rows that run hands out.
  uint32_t bands() const { return source.bands; }
};

// One input row as floats, colour multiplied by alpha.
template <class T>
void load_premultiplied(const Job<T>& job, uint32_t y, float* row) {
  const uint32_t bands = job.bands();
  const size_t n = size_t{job.source.width} * bands;
  const T* src = job.in() + size_t{y} * n;
  for (size_t i = 0; i < n; ++i) row[i] = static_cast<float>(src[i]);
  if (!job.source.has_alpha) return;
  const float inverse_max = 1.0f / job.max_value;
  // Alpha is the last channel and stays unweighted, because store_row needs it to undo this. In 8
  // bits, colour 200 at alpha 51 becomes 40, and store_row multiplies by 255 / 51 to get 200 back.
  for (size_t px = 0; px < n; px += bands) {
    float a = row[px + bands - 1] * inverse_max;
    for (uint32_t b = 0; b + 1 < bands; ++b) row[px + b] *= a;
  }
}

// Results stay unclamped floats, so lanczos overshoot reaches the column pass intact and is cut
// off only in store_row.
template <class T>
void filter_row(const Job<T>& job, const float* row, float* out) {
  const uint32_t bands = job.bands();
  for (uint32_t x = 0; x < job.target.width; ++x) {
    const float* w = job.across.of(x);
    const float* src = row + size_t{job.across.first[x]} * bands;
    float acc[8] = {};
    const uint32_t n = job.across.count[x];
    if (bands <= 8) {
      for (uint32_t k = 0; k < n; ++k)
        for (uint32_t b = 0; b < bands; ++b) acc[b] += w[k] * src[size_t{k} * bands + b];
      for (uint32_t b = 0; b < bands; ++b) out[size_t{x} * bands + b] = acc[b];
    } else {
      for (uint32_t b = 0; b < bands; ++b) {
        float sum = 0.0f;
        for (uint32_t k = 0; k < n; ++k) sum += w[k] * src[size_t{k} * bands + b];
        out[size_t{x} * bands + b] = sum;
      }
    }
  }
}

// Clamping comes first because converting an out-of-range float to an integer is undefined. Adding
// 0.5 then rounds to nearest: 254.6 gives 255, and 300 also ends as 255.
template <class T>
T to_sample(float v, float max_value) {
  v = std::clamp(v, 0.0f, max_value);
  return static_cast<T>(v + 0.5f);
}

// Undoes the alpha weighting and rounds one output row into place.
template <class T>
void store_row(const Job<T>& job, const float* acc, uint32_t y) {
  const uint32_t bands = job.bands();
  const size_t n = size_t{job.target.width} * bands;
  T* dst = job.out() + size_t{y} * n;
  if (!job.source.has_alpha) {
    for (size_t i = 0; i < n; ++i) dst[i] = to_sample<T>(acc[i], job.max_value);
    return;
  }
  for (size_t px = 0; px < n; px += bands) {
    float a = std::clamp(acc[px + bands - 1], 0.0f, job.max_value);
    // Where filtered alpha is zero or below there is no colour to recover, so colour is stored as
    // 0 instead of dividing by zero.
    float unweight = a > 0.0f ? job.max_value / a : 0.0f;
    for (uint32_t b = 0; b + 1 < bands; ++b)
      dst[px + b] = to_sample<T>(acc[px + b] * unweight, job.max_value);
    dst[px + bands - 1] = to_sample<T>(a, job.max_value);
  }
}

// Output rows [y0, y1): the input rows they read are filtered along the row into `rows`, then
// combined down the columns.
template <class T>
void resize_band(const Job<T>& job, uint32_t y0, uint32_t y1, std::vector<float>& rows,
                 std::vector<float>& scratch) {
  // Window starts never decrease with y, so the first output row has the lowest one. Halving 400
  // rows with lanczos3, output rows 64 to 127 read input rows 123 to 260; the band before reads up
  // to 132, so ten rows are filtered twice.
  const uint32_t first = job.down.first[y0];
  uint32_t last = first;
  for (uint32_t y = y0; y < y1; ++y) last = std::max(last, job.down.first[y] + job.down.count[y]);
  const size_t in_row = size_t{job.source.width} * job.bands();
  const size_t out_row = size_t{job.target.width} * job.bands();
  rows.resize(size_t{last - first} * out_row);
  // Serves first as one input row, then as the accumulator for one output row, hence the larger of
  // the two sizes.
  scratch.resize(std::max(in_row, out_row));
  for (uint32_t y = first; y < last; ++y) {
    load_premultiplied(job, y, scratch.data());
    filter_row(job, scratch.data(), rows.data() + size_t{y - first} * out_row);
  }
  for (uint32_t y = y0; y < y1; ++y) {
    float* acc = scratch.data();
    std::fill(acc, acc + out_row, 0.0f);
    const float* w = job.down.of(y);
    for (uint32_t k = 0; k < job.down.count[y]; ++k) {
      const float* src = rows.data() + size_t{job.down.first[y] + k - first} * out_row;
      const float wk = w[k];
      for (size_t i = 0; i < out_row; ++i) acc[i] += wk * src[i];
    }
    store_row(job, acc, y);
  }
}

template <class T>
Result<Pixels> run(const Pixels& source, uint32_t width, uint32_t height, Kernel kernel) {
  auto target = image_core::allocate_like(source, width, height);
  if (!target) return target;
  Taps across = make_taps(source.width, width, kernel);
  Taps down = make_taps(source.height, height, kernel);
  Job<T> job{source, *target, across, down, source.sixteen_bit ? 65535.0f : 255.0f};

  // Rounds up, so 130 rows make 3 bands, the last holding 2 rows.
  const uint32_t band_count = (height + band_rows - 1) / band_rows;
  std::atomic<uint32_t> next{0};
  std::atomic<bool> failed{false};
  auto worker = [&] {
    try {
      std::vector<float> rows, scratch;
      // fetch_add gives each band to exactly one worker; once `failed` is set, the others stop
      // before their next band.
      for (uint32_t band; (band = next.fetch_add(1)) < band_count && !failed;) {
        uint32_t y0 = band * band_rows;
        resize_band(job, y0, std::min(height, y0 + band_rows), rows, scratch);
      }
    } catch (...) {  // only an allocation can fail here
      failed = true;
    }
  };
  run_workers(band_count, worker);
  if (failed) return Error{"out of memory while resizing"};
  return target;
}

}  // namespace

Result<Pixels> resize(const Pixels& source, uint32_t width, uint32_t height, Kernel kernel) {
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0)
    return Error{"an image side of 0 pixels"};
  // Multiplied in 64 bits, as 65536 x 65536 would wrap to 0 in 32 and pass the check.
  if (uint64_t{width} * height > image_core::max_pixels)
    return Error{"the new size " + std::to_string(width) + "x" + std::to_string(height) +
                 " is over the limit of " + std::to_string(image_core::max_pixels) + " pixels"};
  // The same flag sets max_value in run, so sample type and range always match.
  return source.sixteen_bit ? run<uint16_t>(source, width, height, kernel)
                            : run<uint8_t>(source, width, height, kernel);
}

}  // namespace kestrune::imaging::resampler
