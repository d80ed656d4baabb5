#pragma once
// Composition of one paste box of a mockup template: the design fitted into the box, turned by
// the box's angle and laid over the template photo.

#include "core/result.hpp"
#include "imaging/image_core.hpp"
#include "models/inputs.hpp"

namespace kestrune::imaging::mockup {

// Pastes `design` (as decoded by image_core::decode, any format) into `canvas` (the
// decoded template, any format, modified in place) at the box's geometry: scale from the
// 600-pixel canvas, fit by orientation, triangle resize, rotation, clamped position,
// source-over blend, clipping. On failure the message m (e.g. "Failed to ..." or the
// pixel-limit text); the caller prints "Mockup image__ error: '{m}'." etc.
kestrune::Result<void> compose_box(image_core::Pixels& canvas, const image_core::Pixels& design,
                                   const models::CropList& box);

// A template photo without colour (grey, with or without alpha, 8 or 16 bits) as 8-bit sRGB,
// keeping its alpha, so that a design pasted on it keeps its colours; any other photo as it is.
kestrune::Result<image_core::Pixels> in_colour(image_core::Pixels photo);

}  // namespace kestrune::imaging::mockup
