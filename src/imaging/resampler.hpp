#pragma once
// A separable resampler: each output pixel is a weighted sum of the input pixels under a kernel
// stretched to the scale factor, first along rows, then along columns. The work is split into
// bands of output rows shared among threads of its own.

#include <cstdint>

#include "core/result.hpp"
#include "imaging/image_core.hpp"

namespace kestrune::imaging::resampler {

enum class Kernel {
  lanczos3,  // sharp, with the faint ringing of a windowed sinc next to hard edges
  triangle,  // bilinear: smooth, never overshoots
};

// Resamples `source` to exactly `width` x `height`, keeping its channels and depth. Colour is
// weighted by alpha while filtering, so colour under fully transparent pixels never bleeds into
// visible ones.
kestrune::Result<image_core::Pixels> resize(const image_core::Pixels& source, uint32_t width,
                                            uint32_t height, Kernel kernel);

}  // namespace kestrune::imaging::resampler
