// Composition of one paste box onto a template: where the design lands, how it turns, how it
// blends, and that the template keeps its pixel format.
#include "imaging/mockup_compose.hpp"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "imaging/image_core.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

using imaging::image_core::Pixels;
using imaging::mockup::compose_box;
using models::CropList;

using Colour = std::array<unsigned, 4>;  // samples in band order; unused bands ignored

constexpr Colour white{255, 255, 255, 255};
constexpr Colour red{255, 0, 0, 255};
constexpr Colour blue{0, 0, 255, 255};

// The band count alone decides what the samples mean: 1 is grey, 2 grey with alpha, 3 RGB and 4
// RGBA. The name serves just as a trace label when a case fails.
struct Format {
  const char* name;
  uint32_t bands;
  bool sixteen_bit;
};

Pixels make_pixels(uint32_t width, uint32_t height, Format format,
                   const std::function<Colour(uint32_t, uint32_t)>& colour) {
  Pixels like;
  like.bands = format.bands;
  like.sixteen_bit = format.sixteen_bit;
  like.has_alpha = format.bands == 2 || format.bands == 4;
  like.interpretation =
      format.bands >= 3
          ? (format.sixteen_bit ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB)
          : (format.sixteen_bit ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W);
  auto pixels = imaging::image_core::allocate_like(like, width, height);
  EXPECT_TRUE(pixels) << pixels.error();
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      Colour c = colour(x, y);
      for (uint32_t b = 0; b < format.bands; ++b) {
        // Counts samples, not bytes, which is why the same index serves both depths through
        // differently typed pointers. Widening y first keeps the product in size_t. In a 1200-wide
        // RGB image, band 2 of pixel (1, 1) is sample (1200 + 1) * 3 + 2 = 3605.
        size_t i = (size_t{y} * width + x) * format.bands + b;
        unsigned v = c[b];
        if (format.sixteen_bit)
          reinterpret_cast<uint16_t*>(pixels->data.get())[i] = static_cast<uint16_t>(v);
        else
          pixels->data.get()[i] = static_cast<unsigned char>(v);
      }
    }
  return std::move(pixels).value();
}

constexpr Format rgb8{"RGB 8-bit", 3, false};
constexpr Format rgba8{"RGBA 8-bit", 4, false};

Pixels filled(uint32_t width, uint32_t height, Colour colour, Format format = rgb8) {
  return make_pixels(width, height, format, [&](auto, auto) { return colour; });
}

Colour pixel_at(const Pixels& p, uint32_t x, uint32_t y) {
  Colour c{};
  for (uint32_t b = 0; b < p.bands; ++b) {
    size_t i = (size_t{y} * p.width + x) * p.bands + b;
    c[b] = p.sixteen_bit ? reinterpret_cast<const uint16_t*>(p.data.get())[i] : p.data.get()[i];
  }
  return c;
}

std::string show(Colour c, uint32_t bands) {
  std::string text = "(";
  for (uint32_t b = 0; b < bands; ++b) text += (b ? "," : "") + std::to_string(c[b]);
  return text + ")";
}

// Half-open on both axes, so {0, 0, 0, 0} holds no pixel. Tests pass that rectangle to demand that
// the whole canvas kept its outside colour.
struct Rect {
  uint32_t left, top, right, bottom;  // right and bottom exclusive
  bool holds(uint32_t x, uint32_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
};

// Every pixel of `canvas` is `inside` within `rect` and `outside` elsewhere; reports the first
// few pixels that are not.
void expect_rect(const Pixels& canvas, Rect rect, Colour inside, Colour outside) {
  // Both loops test the count, so a paste in the wrong place gives five messages at most instead
  // of one for each wrong pixel of a 1200x800 canvas.
  int reported = 0;
  for (uint32_t y = 0; y < canvas.height && reported < 5; ++y)
    for (uint32_t x = 0; x < canvas.width && reported < 5; ++x) {
      Colour want = rect.holds(x, y) ? inside : outside;
      Colour got = pixel_at(canvas, x, y);
      bool same = true;
      for (uint32_t b = 0; b < canvas.bands; ++b) same = same && got[b] == want[b];
      if (!same) {
        ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << show(got, canvas.bands)
                      << ", expected " << show(want, canvas.bands);
        ++reported;
      }
    }
}

struct Size {
  uint32_t width, height;
};

using Probe = std::pair<std::pair<uint32_t, uint32_t>, Colour>;  // a point and its colour

void expect_probes(const Pixels& canvas, std::initializer_list<Probe> probes) {
  // Alpha is left out of this check: the first three bands are compared, and as text, so a failure
  // prints whole colours. The canvas therefore needs three bands or more.
  for (const auto& [at, want] : probes)
    EXPECT_EQ(show(pixel_at(canvas, at.first, at.second), 3), show(want, 3))
        << "at (" << at.first << "," << at.second << ")";
}

CropList box(int64_t x, int64_t y, int64_t width, int64_t height, int64_t angle = 0) {
  return CropList{true, x, y, width, height, angle};
}

// Expected rectangles follow from the doubled box, 400x600 at (200, 100). The 1000x500 design
// becomes 400x200 and starts at 100 + (600 - 200) / 2 = 300 down; the 500x1000 one becomes 300x600
// and starts at 200 + (400 - 300) / 2 = 250 across. The square becomes 600x600, wider than the
// box, so its left edge moves out to 200 + (400 - 600) / 2 = 100.
TEST(MockupCompose, DesignLandsWhereTheBoxAndItsOrientationPutIt) {
  // The rounding case has a 400x133 target, since 400 * 333 / 1000 is 133.2. Fitting 1000x333 into
  // that height gives 399.4, hence 399 columns, from 200 up to 599. Its top is 100 + (600 - 133) /
  // 2 = 333.5, cut to 333. The box at x 700 starts at 1400, beyond the 1200 columns.
  struct Case {
    const char* what;
    Size canvas;
    CropList box;
    Size design;
    Rect expected;
  };
  // Boxes are in pixels of a 600-wide editor: on a 1200-wide canvas every value doubles.
  // clang-format off
  const Case cases[] = {
      {"landscape takes the box width, centred down",
       {1200, 800}, box(100, 50, 200, 300), {1000, 500}, {200, 300, 600, 500}},
      {"portrait takes the box height, centred across",
       {1200, 800}, box(100, 50, 200, 300), {500, 1000}, {250, 100, 550, 700}},
      {"square takes the full height, wider than the box",
       {1200, 800}, box(100, 50, 200, 300), {800, 800}, {100, 100, 700, 700}},
      {"negative x clamps to the left edge",
       {1200, 800}, box(-5, 50, 200, 300), {1000, 500}, {0, 300, 400, 500}},
      {"right and bottom edges clip",
       {1200, 800}, box(500, 250, 200, 300), {1000, 500}, {1000, 700, 1200, 800}},
      {"half-pixel centring truncates",
       {600, 400}, box(0, 0, 100, 101), {1000, 500}, {0, 25, 100, 75}},
      {"fit rounds a pixel under the target, centred by the target",
       {1200, 800}, box(100, 50, 200, 300), {1000, 333}, {200, 333, 599, 466}},
      {"a box past the canvas pastes nothing",
       {1200, 800}, box(700, 0, 100, 100), {500, 500}, {0, 0, 0, 0}},
  };
  // clang-format on

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels canvas = filled(c.canvas.width, c.canvas.height, white);
    Pixels design = filled(c.design.width, c.design.height, red, rgba8);
    auto composed = compose_box(canvas, design, c.box);
    ASSERT_TRUE(composed) << composed.error();
    expect_rect(canvas, c.expected, red, white);
  }
}

// The target is 400x200 centred on (400, 400), and a quarter turn keeps that centre. The probes at
// (250, 400) and (550, 400) lie where the unturned design would be, so they catch a paste that
// ignored the angle.
TEST(MockupCompose, PositiveAnglesTurnClockwiseAboutTheDesignCentre) {
  // Left half red, right half blue: turned clockwise the left half ends up on top.
  Pixels design =
      make_pixels(1000, 500, rgba8, [](uint32_t x, uint32_t) { return x < 500 ? red : blue; });
  struct Case {
    int64_t angle;
    Colour top, bottom;
  };
  // Whole turns drop out: 270 must act as -90 and 450 as 90.
  const Case cases[] = {{90, red, blue}, {-90, blue, red}, {270, blue, red}, {450, red, blue}};
  for (const auto& c : cases) {
    SCOPED_TRACE("angle " + std::to_string(c.angle));
    Pixels canvas = filled(1200, 800, white);
    auto composed = compose_box(canvas, design, box(100, 50, 200, 300, c.angle));
    ASSERT_TRUE(composed) << composed.error();
    // The 400x200 target stands upright as 200x400 at x 300..500, y 200..600.
    expect_probes(canvas, {{{400, 300}, c.top},
                           {{400, 500}, c.bottom},
                           {{310, 210}, c.top},
                           {{490, 590}, c.bottom},
                           {{250, 400}, white},
                           {{550, 400}, white},
                           {{400, 190}, white},
                           {{400, 610}, white}});
  }
}

// The box is 400x400 on this canvas and the square it turns in is 600 on a side, so centring it on
// (200, 200) would start it at (-100, -100). Half the diamond's diagonal is 200 * 1.414 = 282:
// (300, 30) is 270 from the centre and red, (300, 10) is 290 away and white.
TEST(MockupCompose, TurnedDesignThatWouldStickOutTopLeftIsMovedIn) {
  // The turning square's margin puts its corner above and left of the canvas; it is pasted at
  // (0, 0) instead, which moves the design's centre from (200, 200) to (300, 300).
  Pixels canvas = filled(1200, 1200, white);
  Pixels design = filled(400, 400, red, rgba8);
  auto composed = compose_box(canvas, design, box(0, 0, 200, 200, 45));
  ASSERT_TRUE(composed) << composed.error();
  // A diamond about (300, 300) reaching 282 pixels out along the axes.
  expect_probes(canvas, {{{300, 300}, red},
                         {{300, 30}, red},
                         {{560, 300}, red},
                         {{300, 10}, white},
                         {{590, 300}, white},
                         {{30, 30}, white}});
}

TEST(MockupCompose, BoxesWithoutAreaPasteNothingAndSucceed) {
  const CropList boxes[] = {box(100, 50, 0, 300), box(100, 50, 200, 0), box(100, 50, -200, 300),
                            box(100, 50, 200, -1, 30)};
  for (const auto& b : boxes) {
    SCOPED_TRACE("box " + std::to_string(b.width) + "x" + std::to_string(b.height));
    // A landscape design is sized by the box width and a portrait one by its height, so both are
    // tried with a bad side of either kind: a portrait in a box 0 wide would otherwise still get a
    // height of 600.
    for (auto [dw, dh] : {std::pair{1000u, 500u}, std::pair{500u, 1000u}}) {
      Pixels canvas = filled(1200, 800, white);
      auto composed = compose_box(canvas, filled(dw, dh, red, rgba8), b);
      ASSERT_TRUE(composed) << composed.error();
      expect_rect(canvas, {0, 0, 0, 0}, red, white);
    }
  }
}

// A 600-wide canvas has scale 1, so the box asks for 100,000 x 100,000 pixels. The refusal has to
// come before any painting, which the untouched canvas shows.
TEST(MockupCompose, TargetOverThePixelLimitFailsTheBoxAndLeavesTheCanvas) {
  for (int64_t angle : {0, 30}) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    Pixels canvas = filled(600, 400, white);
    auto composed =
        compose_box(canvas, filled(100, 100, red, rgba8), box(0, 0, 100'000, 100'000, angle));
    ASSERT_FALSE(composed);
    EXPECT_NE(composed.error().find("limit"), std::string::npos) << composed.error();
    expect_rect(canvas, {0, 0, 0, 0}, red, white);
  }
  // The turning square is half as large again as the target's longer side: a thin target
  // under the limit whose square is over it fails only when turned.
  Pixels design = filled(1000, 1, red, rgba8);
  // The 1000x1 design in an 11,000-wide box needs 11,000 x 11 pixels, few enough to pass. Turned
  // by 10 degrees it needs a square of 11,000 * 1.5 = 16,500 a side, over 272 million pixels, and
  // the error must name that size.
  Pixels canvas = filled(600, 400, white);
  EXPECT_TRUE(compose_box(canvas, design, box(0, 0, 11'000, 100, 0)));
  auto turned = compose_box(canvas, design, box(0, 0, 11'000, 100, 10));
  ASSERT_FALSE(turned);
  EXPECT_NE(turned.error().find("16500x16500"), std::string::npos) << turned.error();
}

TEST(MockupCompose, TemplateKeepsItsPixelFormatThroughTheSavedFile) {
  struct Case {
    Format format;
    Colour background, pasted;
  };
  // Grey templates receive the design's luma: 0.2126 * 255 rounds to 54, and 0.2126 * 65535 to
  // 13933. In 16 bits, full red is 65535 rather than 255. Values left out of a short list are 0
  // and belong to bands the format lacks.
  const Case cases[] = {
      {{"RGB 8-bit, as a JPEG decodes", 3, false}, {255, 255, 255}, {255, 0, 0}},
      {{"RGBA 8-bit", 4, false}, {255, 255, 255, 255}, {255, 0, 0, 255}},
      {{"RGB 16-bit", 3, true}, {65535, 65535, 65535}, {65535, 0, 0}},
      {{"RGBA 16-bit", 4, true}, {65535, 65535, 65535, 65535}, {65535, 0, 0, 65535}},
      {{"grey 8-bit", 1, false}, {255}, {54}},  // red's luma
      {{"grey and alpha 16-bit", 2, true}, {65535, 65535}, {13933, 65535}},
  };
  testing_support::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format.name);
    Pixels canvas = make_pixels(1200, 800, c.format, [&](auto, auto) { return c.background; });
    auto composed = compose_box(canvas, filled(1000, 500, red, rgba8), box(100, 50, 200, 300));
    ASSERT_TRUE(composed) << composed.error();
    auto file = dir.path() / "out.png";
    auto written = imaging::image_core::write_png(file, canvas);
    ASSERT_TRUE(written) << written.error();
    auto saved = imaging::image_core::decode(file);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->bands, c.format.bands);
    EXPECT_EQ(saved->sixteen_bit, c.format.sixteen_bit);
    expect_rect(*saved, {200, 300, 600, 500}, c.pasted, c.background);
  }
}

// Worked for red over blue, both at alpha 128: the result's alpha is 128 + 128 * 127 / 255 =
// 191.75, stored as 192. Red is 255 * 128 / 191.75 = 170, and blue is 255 * 63.75 / 191.75 = 85.
// On opaque white, green and blue keep 127 of 255.
TEST(MockupCompose, DesignBlendsSourceOverInAnyOfItsFormats) {
  struct Case {
    const char* what;
    Format design_format;
    Colour design, canvas;
    Format canvas_format;
    Colour expected;
  };
  const Case cases[] = {
      {"half-transparent red on white", rgba8, {255, 0, 0, 128}, white, rgb8, {255, 127, 127}},
      {"half-transparent red on clear",
       rgba8,
       {255, 0, 0, 128},
       {0, 0, 0, 0},
       rgba8,
       {255, 0, 0, 128}},
      {"half-transparent red over half-transparent blue",
       rgba8,
       {255, 0, 0, 128},
       {0, 0, 255, 128},
       rgba8,
       {170, 0, 85, 192}},
      {"clear design leaves the canvas", rgba8, {255, 0, 0, 0}, blue, rgb8, blue},
      {"16-bit colour without alpha is opaque",
       {"", 3, true},
       {0, 65535, 0},
       white,
       rgb8,
       {0, 255, 0}},
      {"grey design on colour", {"", 1, false}, {100}, white, rgb8, {100, 100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels canvas = filled(600, 400, c.canvas, c.canvas_format);
    // 100x50 is the size the 100x100 box gives this design at scale 1, so no resampling is needed
    // and the blend figures stay exact. Centring puts it at 100 + (100 - 50) / 2 = 125 down.
    Pixels design = filled(100, 50, c.design, c.design_format);
    auto composed = compose_box(canvas, design, box(100, 100, 100, 100));
    ASSERT_TRUE(composed) << composed.error();
    expect_rect(canvas, {100, 125, 200, 175}, c.expected, c.canvas);
  }
}

}  // namespace
