#pragma once
// The light or dark background decision for a design colour #RRGGBB.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kestrune::imaging {

using Rgb = std::array<uint8_t, 3>;

// "Invalid hex color format", or the first invalid component's text.
kestrune::Result<Rgb> hex_to_rgb(std::string_view color);

// "#000000" for a strong colour or where black contrasts at least as well, else "#FFFFFF";
// the error text of `hex_to_rgb` for anything that is not #RRGGBB.
kestrune::Result<std::string> get_background_color(std::string_view color);

// The background class an upload sends for a design colour: "Light" when the decision is
// "#FFFFFF", else "Dark". No colour is decided as black; a colour the decision cannot read
// counts as decided black. (Choosing mockup templates reads the same decision the other way
// round: there a colour it cannot read counts as "#FFFFFF".)
std::string background_class_or_dark(const std::optional<std::string>& design_color);

}  // namespace kestrune::imaging
