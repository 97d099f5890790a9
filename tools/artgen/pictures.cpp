/*
 * Paints the program's pictures in memory. makeIntro layers light, grid, stars and text in RGB,
 * where light is added and then clamped. makeIntro2 paints palette indices instead, with index 1
 * reserved for the captions and a rising ramp of blues from index 2 for the decoration. makeDigit
 * copies glyph tables, and makeIcon averages samples of a shape defined on the unit square. The
 * two that draw text return nothing when a text cannot be rendered or fitted.
 */
#include "tools/artgen/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

namespace lundrove::artgen {
namespace {

constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 360;

// Rounds to the nearest integer and saturates, so 300 becomes 255 and -5 becomes 0.
std::uint8_t clampByte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Channels use the 0 to 255 scale but may exceed it while light is being added. toRgb brings them
// back into range.
struct Colour {
  double r = 0, g = 0, b = 0;
};

Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb toRgb(Colour c) {
  return {clampByte(c.r), clampByte(c.g), clampByte(c.b)};
}
Colour toColour(Rgb c) {
  return {double(c.r), double(c.g), double(c.b)};
}

// Rises from 0 at edge0 to 1 at edge1 with flat ends: a quarter of the way gives 0.156. The edges
// must differ, or the division fails.
double smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Blurs a coverage map in place with three box passes of radius `radius`.
std::vector<double> blur(const GrayImage& src, int pad, int radius) {
  // The result is a new map, larger than src by pad on each side so that the blur can spread past
  // the ink. Callers must index it with this wider row length.
  const int w = src.width + 2 * pad;
  const int h = src.height + 2 * pad;
  std::vector<double> buf(static_cast<std::size_t>(w * h), 0.0);
  auto idx = [w](int x, int y) { return static_cast<std::size_t>(y * w + x); };
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      buf[idx(x + pad, y + pad)] = src.at(x, y) / 255.0;
    }
  }
  std::vector<double> tmp(buf.size());
  // Three box passes come close to a Gaussian blur. Each pass averages along rows into tmp and
  // then along columns back into buf, so no average reads a value already changed in the same
  // step.
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          // Past the border the edge value is repeated, which keeps the divisor at 2 * radius + 1
          // everywhere.
          const int xx = std::clamp(x + k, 0, w - 1);
          sum += buf[idx(xx, y)];
        }
        tmp[idx(x, y)] = sum / (2 * radius + 1);
      }
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int yy = std::clamp(y + k, 0, h - 1);
          sum += tmp[idx(x, yy)];
        }
        buf[idx(x, y)] = sum / (2 * radius + 1);
      }
    }
  }
  return buf;
}

// Draws `text` with its ink's top-left corner at (left, top); the colour may
// depend on the row inside the ink (0 at the top, 1 at the bottom).
template <typename ColourAt>
void drawText(RgbImage& image, const RenderedText& text, int left, int top, ColourAt colourAt) {
  for (int y = 0; y < text.coverage.height; ++y) {
    // Text one row high takes the top colour, which avoids a division by zero.
    const double t = text.coverage.height > 1 ? double(y) / (text.coverage.height - 1) : 0.0;
    for (int x = 0; x < text.coverage.width; ++x) {
      const double a = text.coverage.at(x, y) / 255.0;
      // Ink that falls outside the picture is skipped, so text may overhang an edge.
      if (a > 0 && image.contains(left + x, top + y)) {
        Rgb& dst = image.at(left + x, top + y);
        dst = toRgb(mix(toColour(dst), colourAt(t), a));
      }
    }
  }
}

void addGlow(RgbImage& image, const RenderedText& text, int left, int top, int radius, Colour light,
             double strength) {
  // Each of blur's three passes spreads the ink by radius pixels, so a radius of 7 needs a margin
  // of 21.
  const int pad = radius * 3;
  const std::vector<double> glow = blur(text.coverage, pad, radius);
  const int w = text.coverage.width + 2 * pad;
  const int h = text.coverage.height + 2 * pad;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int px = left - pad + x;
      const int py = top - pad + y;
      if (!image.contains(px, py)) {
        continue;
      }
      // The strength can lift the blurred coverage above 1, so it is capped before it scales the
      // light.
      const double a = std::min(1.0, glow[static_cast<std::size_t>(y * w + x)] * strength);
      Colour c = toColour(image.at(px, py));
      c = {c.r + light.r * a, c.g + light.g * a, c.b + light.b * a};
      image.at(px, py) = toRgb(c);
    }
  }
}

// Background of the splash picture: night-blue gradient, a light floor grid
// running to a glowing horizon, a few faint stars.
void paintIntroBackground(RgbImage& image) {
  constexpr double kHorizon = 250.0;
  const Colour top{10, 16, 42};
  const Colour bottom{2, 4, 14};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      Colour c = mix(top, bottom, double(y) / image.height);
      const double dx = (x - 240.0) / 260.0;
      const double dy = (y - 140.0) / 190.0;
      // An elliptical glow centred at (240, 140). It falls to 0 at the rim, and the max keeps it
      // there outside.
      const double glow = std::max(0.0, 1.0 - (dx * dx + dy * dy));
      c = {c.r + 8 * glow * glow, c.g + 30 * glow * glow, c.b + 80 * glow * glow};
      const double fromHorizon = y - kHorizon;
      // The glow is full on the horizon row and about 0.43 five rows away, on either side.
      const double horizonGlow = std::exp(-fromHorizon * fromHorizon / 30.0);
      c = {c.r + 40 * horizonGlow, c.g + 120 * horizonGlow, c.b + 230 * horizonGlow};
      // Leaving out the rows at and just below the horizon keeps the divisions by fromHorizon away
      // from zero.
      if (fromHorizon > 1.0) {
        // Floor grid seen in perspective: depth shrinks as rows go down.
        const double depth = 60.0 / fromHorizon;
        // Grid lines lie where u or v is a whole number. At 60 rows below the horizon depth is 1
        // and the lines that run into the distance are 30 pixels apart; at 30 rows depth is 2 and
        // they are 15 apart.
        const double u = (x - 240.0) * depth / 30.0;
        const double v = depth * 4.0;
        const double fu = std::abs(u - std::round(u));
        const double fv = std::abs(v - std::round(v));
        // footU and footV tell how far u and v move per pixel, so lines stay about a pixel wide at
        // any depth. Near the horizon footV becomes large, and the cross lines merge into an even
        // light instead of breaking into noise.
        const double footU = depth / 30.0;
        const double footV = 4.0 * 60.0 / (fromHorizon * fromHorizon);
        const double lineU = 1.0 - smoothstep(0.0, std::max(footU, 0.02), fu);
        const double lineV = 1.0 - smoothstep(0.0, std::max(footV, 0.02), fv);
        // The grid starts at 15 percent strength by the horizon and reaches full strength 80 rows
        // below it.
        const double fade = smoothstep(0.0, 80.0, fromHorizon) * 0.85 + 0.15;
        const double line = std::max(lineU, lineV) * fade;
        c = {c.r + 20 * line, c.g + 80 * line, c.b + 200 * line};
      }
      image.at(x, y) = toRgb(c);
    }
  }
  // A fixed seed puts the stars in the same places on every run. The unsigned arithmetic wraps by
  // definition.
  std::uint32_t seed = 0x4C55u;
  for (int i = 0; i < 70; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % kScreenWidth);
    seed = seed * 1103515245u + 12345u;
    // Keeps the stars in rows 0 to 219, above the horizon at 250. The writes below are not
    // range-checked, so the picture must have at least the screen's size.
    const int y = static_cast<int>((seed >> 8) % 220);
    const double bright = 60.0 + static_cast<double>((seed >> 4) % 120);
    Colour c = toColour(image.at(x, y));
    c = {c.r + bright * 0.6, c.g + bright * 0.8, c.b + bright};
    image.at(x, y) = toRgb(c);
  }
}

void paintFrame(RgbImage& image) {
  const Colour line{40, 100, 220};
  for (int x = 6; x < image.width - 6; ++x) {
    // The line is strongest at the middle of a side and drops to 0.35 at the corners. Both loops
    // touch the corner pixels, which are therefore blended twice.
    const double t = 0.35 + 0.65 * std::sin(std::numbers::pi * (x - 6) / (image.width - 12));
    for (int y : {6, image.height - 7}) {
      image.at(x, y) = toRgb(mix(toColour(image.at(x, y)), line, t));
    }
  }
  for (int y = 6; y < image.height - 6; ++y) {
    const double t = 0.35 + 0.65 * std::sin(std::numbers::pi * (y - 6) / (image.height - 12));
    for (int x : {6, image.width - 7}) {
      image.at(x, y) = toRgb(mix(toColour(image.at(x, y)), line, t));
    }
  }
}

// Darkens a soft band behind a line of text so that it reads over the grid.
void darkenBand(RgbImage& image, int top, int bottom, double amount) {
  for (int y = std::max(0, top - 8); y < std::min(image.height, bottom + 8); ++y) {
    // Full strength over the text's rows, fading to nothing across the eight rows above and below.
    const double edge = std::min(smoothstep(top - 8.0, top + 0.0, y),
                                 1.0 - smoothstep(bottom + 0.0, bottom + 8.0, y));
    for (int x = 0; x < image.width; ++x) {
      // Stays near 1 over most of the width and reaches 0 at the left edge: halfway out, at x =
      // 120, it is still 0.94.
      const double side = 1.0 - std::pow(std::abs(x - 240.0) / 240.0, 4.0);
      const double keep = 1.0 - amount * edge * side;
      const Colour c = toColour(image.at(x, y));
      image.at(x, y) = toRgb({c.r * keep, c.g * keep, c.b * keep});
    }
  }
}

constexpr Rgb kCaptionColour{33, 0, 255};

// Palette of the work-screen background: black, the caption colour, then a
// ramp of blues that never equals the caption colour (red stays 0).
std::array<Rgb, 256> workPalette() {
  // Entry 0 keeps the default black, which is the background where nothing is drawn.
  std::array<Rgb, 256> palette{};
  palette[1] = kCaptionColour;
  for (int i = 2; i < 256; ++i) {
    // The ramp runs from (0, 0, 18) at index 2 to (0, 120, 240) at index 255, so a higher index is
    // always at least as bright. plot relies on that order.
    const double t = (i - 2) / 253.0;
    palette[static_cast<std::size_t>(i)] = toRgb({0, 120 * std::pow(t, 1.6), 18 + 222 * t});
  }
  return palette;
}

// Palette index of a decoration intensity in [0, 1].
std::uint8_t rampIndex(double intensity) {
  // 0 gives index 2, 0.5 gives 129 and 1 gives 255. Indices 0 and 1 cannot come out, which keeps
  // black and the caption colour separate.
  return static_cast<std::uint8_t>(2 + std::lround(std::clamp(intensity, 0.0, 1.0) * 253.0));
}

void plot(Image<std::uint8_t>& image, int x, int y, double intensity) {
  if (image.contains(x, y)) {
    const std::uint8_t index = rampIndex(intensity);
    // Caption pixels are left alone. Elsewhere the brighter of the old and new index stays, so
    // overlapping decorations give the same result in any order.
    if (image.at(x, y) != 1) {
      image.at(x, y) = std::max(image.at(x, y), index);
    }
  }
}

void horizontalLine(Image<std::uint8_t>& image, int y, int x0, int x1, double from, double to) {
  for (int x = x0; x <= x1; ++x) {
    // The max keeps a line of a single pixel from dividing by zero.
    plot(image, x, y, from + (to - from) * (x - x0) / std::max(1, x1 - x0));
  }
}

// A line-art archive box with files showing above its lid.
void boxMotif(Image<std::uint8_t>& image, int left, int top) {
  auto rect = [&](int x0, int y0, int x1, int y1, double intensity) {
    horizontalLine(image, y0, x0, x1, intensity, intensity);
    horizontalLine(image, y1, x0, x1, intensity, intensity);
    for (int y = y0; y <= y1; ++y) {
      plot(image, x0, y, intensity);
      plot(image, x1, y, intensity);
    }
  };
  auto fill = [&](int x0, int y0, int x1, int y1, double from, double to) {
    for (int y = y0; y <= y1; ++y) {
      horizontalLine(image, y, x0, x1, from + (to - from) * (y - y0) / std::max(1, y1 - y0),
                     from + (to - from) * (y - y0) / std::max(1, y1 - y0));
    }
  };
  // Since plot keeps the brighter value, a later shape does not hide an earlier one: the file's
  // 0.55 outline still shows through the lid where the lid's fill is dimmer.
  fill(left + 30, top, left + 84, top + 22, 0.10, 0.18);
  rect(left + 30, top, left + 84, top + 22, 0.55);
  for (int line = 0; line < 3; ++line) {
    horizontalLine(image, top + 6 + 5 * line, left + 38, left + 74 - 8 * line, 0.45, 0.45);
  }
  fill(left + 8, top + 30, left + 112, top + 78, 0.30, 0.12);
  rect(left + 8, top + 30, left + 112, top + 78, 0.85);
  fill(left, top + 18, left + 120, top + 32, 0.55, 0.40);
  rect(left, top + 18, left + 120, top + 32, 1.0);
  fill(left + 42, top + 44, left + 78, top + 58, 0.70, 0.60);
  rect(left + 42, top + 44, left + 78, top + 58, 1.0);
}

void paintWorkDecoration(Image<std::uint8_t>& image) {
  // Frame just inside the picture's edge.
  for (int x = 2; x <= 477; ++x) {
    const double t = 0.25 + 0.35 * std::sin(std::numbers::pi * (x - 2) / 475.0);
    plot(image, x, 2, t);
    plot(image, x, 357, t);
  }
  for (int y = 2; y <= 357; ++y) {
    const double t = 0.25 + 0.35 * std::sin(std::numbers::pi * (y - 2) / 355.0);
    plot(image, 2, y, t);
    plot(image, 477, y, t);
  }
  // Rules under the first two captions, fading to the right.
  horizontalLine(image, 23, 8, 298, 0.9, 0.05);
  horizontalLine(image, 68, 8, 298, 0.9, 0.05);
  // Separator between the list and the buttons.
  for (int y = 28; y <= 345; ++y) {
    const double t = std::sin(std::numbers::pi * (y - 28) / 317.0);
    plot(image, 305, y, 0.8 * t);
    plot(image, 306, y, 0.3 * t);
  }
  // Rule above the buttons and the closing rule at the bottom.
  horizontalLine(image, 18, 312, 392, 0.05, 0.8);
  horizontalLine(image, 18, 393, 472, 0.8, 0.05);
  horizontalLine(image, 352, 8, 240, 0.05, 0.7);
  horizontalLine(image, 352, 241, 472, 0.7, 0.05);
  // The motif covers columns 332 to 452 and rows 260 to 338, centred between the ends of the rule
  // above the buttons.
  boxMotif(image, 332, 260);
}

// Caption text and the first row of its 10-row band.
struct Caption {
  std::u32string_view text;
  int top;
};
constexpr std::array<Caption, 3> kCaptions{{
    {U"Fichier Pak:", 11},
    {U"Fichiers du Pak:", 55},
    {U"Nombre de fichiers dans le Pak:", 337},
}};
constexpr int kCaptionLeft = 8;
constexpr int kCaptionRows = 10;
constexpr int kLongCaptionRight = 212;

struct CaptionFit {
  double pixelSize = 0;
  double xScale = 0;
};

// Finds a size and a horizontal scale at which every caption is exactly ten
// rows high and the longest one spans columns 8 to 212.
std::optional<CaptionFit> fitCaptions(const TextRenderer& font) {
  // Both end columns count, so the width is 212 - 8 + 1 = 205.
  const int wantedWidth = kLongCaptionRight - kCaptionLeft + 1;
  // Goes from large to small, first in size and then in scale, and the first match wins. The
  // result is the largest size that fits, with its widest scale.
  for (double size = 16.0; size >= 10.0; size -= 1.0 / 16.0) {
    for (double scale = 1.0; scale >= 0.6; scale -= 0.001) {
      const auto longest = font.render(kCaptions[2].text, size, scale, true);
      // The longest caption is tested first, so all three are rendered only for a pair that
      // already gives the right height and width.
      if (!longest || longest->coverage.height != kCaptionRows) {
        continue;
      }
      if (longest->coverage.width != wantedWidth) {
        continue;
      }
      bool allFit = true;
      for (const Caption& caption : kCaptions) {
        const auto r = font.render(caption.text, size, scale, true);
        allFit = allFit && r && r->coverage.height == kCaptionRows;
      }
      if (allFit) {
        return CaptionFit{size, scale};
      }
    }
  }
  return std::nullopt;
}

// Digit glyphs, top row first: X grey, . black.
constexpr std::array<std::array<std::string_view, 10>, 10> kDigitRows{{
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX",
     ".XXXX."},
    {"..XX..", "XXXX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..",
     "..XX.."},
    {".XXXX.", "XX..XX", "XX..XX", "....XX", "...XX.", "..XX..", ".XX...", "XX....", "XX....",
     "XXXXXX"},
    {".XXXX.", "XX..XX", "....XX", "....XX", "..XXX.", "....XX", "....XX", "....XX", "XX..XX",
     ".XXXX."},
    {"....XX", "...XXX", "..XXXX", "..XXXX", ".XX.XX", ".XX.XX", "XX..XX", "XXXXXX", "....XX",
     "....XX"},
    {"XXXXXX", "XX....", "XX....", "XX....", "XXXXX.", "XX..XX", "....XX", "....XX", "XX..XX",
     ".XXXX."},
    {".XXXX.", "XX..XX", "XX....", "XX....", "XXXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX",
     ".XXXX."},
    {"XXXXXX", "....XX", "...XX.", "...XX.", "..XX..", "..XX..", "..XX..", ".XX...", ".XX...",
     ".XX..."},
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", ".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX",
     ".XXXX."},
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX", ".XXXXX", "....XX", "....XX", "XX..XX",
     ".XXXX."},
}};

// Colour of the icon's picture at (u, v) in [0, 1]², or alpha 0 outside it.
Rgba iconSample(double u, double v) {
  struct Box {
    double u0, v0, u1, v1;
    Colour top, bottom;
  };
  constexpr Colour kEdge{12, 32, 104};
  const std::array<Box, 5> boxes{{
      {0.20, 0.05, 0.60, 0.36, {244, 248, 255}, {214, 226, 250}},
      {0.42, 0.12, 0.82, 0.36, {226, 236, 255}, {196, 212, 246}},
      {0.10, 0.38, 0.90, 0.95, {52, 124, 240}, {22, 62, 176}},
      {0.05, 0.30, 0.95, 0.45, {112, 176, 255}, {72, 140, 248}},
      {0.34, 0.56, 0.66, 0.71, {232, 240, 255}, {206, 220, 250}},
  }};
  constexpr double kEdgeWidth = 0.045;
  Rgba out{};
  // Later boxes paint over earlier ones, so the list runs from back to front. At (0.5, 0.4) both
  // the body and the lid match, and the lid's colour remains.
  for (const Box& b : boxes) {
    if (u < b.u0 || u > b.u1 || v < b.v0 || v > b.v1) {
      continue;
    }
    // Distance to the nearest side. Below kEdgeWidth the outline colour is used, which is about
    // 1.4 pixels in a 32-pixel icon.
    const double edge = std::min({u - b.u0, b.u1 - u, v - b.v0, b.v1 - v});
    const Colour c = edge < kEdgeWidth ? kEdge : mix(b.top, b.bottom, (v - b.v0) / (b.v1 - b.v0));
    out = {clampByte(c.r), clampByte(c.g), clampByte(c.b), 255};
  }
  return out;
}

}  // namespace

std::optional<RgbImage> makeIntro(const TextRenderer& font) {
  RgbImage image(kScreenWidth, kScreenHeight);
  paintIntroBackground(image);
  paintFrame(image);

  const auto title = font.render(U"Lundrove", 74.0, 1.0, false);
  const auto subtitle = font.render(U"\u00C9diteur et extracteur d'archives PAK", 17.0, 1.0, false);
  const auto credit = font.render(U"par l'\u00E9quipe Lundrove, 2026", 14.0, 1.0, false);
  const auto version = font.render(U"Version 1.0", 12.0, 1.0, false);
  if (!title || !subtitle || !credit || !version) {
    return std::nullopt;
  }
  const int titleLeft = (kScreenWidth - title->coverage.width) / 2;
  const int titleTop = 84;
  // The glow goes down before the title, which then covers its bright centre.
  addGlow(image, *title, titleLeft, titleTop, 7, {30, 110, 255}, 1.6);
  drawText(image, *title, titleLeft, titleTop, [](double t) {
    return mix({250, 252, 255}, {120, 180, 255}, t);
  });

  // Placed from the title's rendered height, so the gap of 22 rows holds whatever the font's
  // metrics are.
  const int subtitleTop = titleTop + title->coverage.height + 22;
  drawText(image, *subtitle, (kScreenWidth - subtitle->coverage.width) / 2, subtitleTop,
           [](double) {
             return Colour{160, 200, 255};
           });

  const int creditTop = 316;
  // Has to come before the credit is drawn, or it would darken the text as well.
  darkenBand(image, creditTop, creditTop + credit->coverage.height, 0.75);
  drawText(image, *credit, (kScreenWidth - credit->coverage.width) / 2, creditTop, [](double) {
    return Colour{150, 180, 235};
  });
  // Aligned to the right, so that the ink ends 16 columns before the edge however wide it is.
  drawText(image, *version, kScreenWidth - 16 - version->coverage.width, 16, [](double) {
    return Colour{90, 130, 210};
  });
  return image;
}

std::optional<IndexedImage> makeIntro2(const TextRenderer& font) {
  const std::optional<CaptionFit> fit = fitCaptions(font);
  if (!fit) {
    return std::nullopt;
  }
  std::printf("captions: %.4f px, horizontal scale %.3f\n", fit->pixelSize, fit->xScale);
  IndexedImage image;
  image.palette = workPalette();
  image.indices = Image<std::uint8_t>(kScreenWidth, kScreenHeight, 0);
  paintWorkDecoration(image.indices);
  for (const Caption& caption : kCaptions) {
    const auto r = font.render(caption.text, fit->pixelSize, fit->xScale, true);
    if (!r) {
      return std::nullopt;
    }
    for (int y = 0; y < r->coverage.height; ++y) {
      for (int x = 0; x < r->coverage.width; ++x) {
        // Any ink at all becomes the full caption colour, because the palette has no shades
        // between it and the background.
        if (r->coverage.at(x, y) != 0) {
          // This write has no range check. It relies on fitCaptions, which accepts only captions
          // ten rows high and a longest one that ends at column 212.
          image.indices.at(kCaptionLeft + x, caption.top + y) = 1;
        }
      }
    }
  }
  return image;
}

RgbImage makeDigit(int digit) {
  RgbImage image(6, 10);
  // digit must be 0 to 9, as the table lookup is not checked.
  const auto& rows = kDigitRows[static_cast<std::size_t>(digit)];
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Other cells keep the black that the image was filled with.
      if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == 'X') {
        image.at(x, y) = {128, 128, 128};
      }
    }
  }
  return image;
}

RgbaImage makeIcon(int size) {
  constexpr int kSamples = 4;
  RgbaImage image(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        // Takes 16 samples per pixel, at 0.125, 0.375, 0.625 and 0.875 of its width and height, to
        // smooth the edges.
        for (int sx = 0; sx < kSamples; ++sx) {
          const Rgba s =
              iconSample((x + (sx + 0.5) / kSamples) / size, (y + (sy + 0.5) / kSamples) / size);
          const double w = s.a / 255.0;
          r += s.r * w;
          g += s.g * w;
          b += s.b * w;
          a += w;
        }
      }
      // Colour is divided by the covered weight only, so empty samples do not darken the rim. With
      // 4 of 16 samples covered, the pixel takes the mean colour of those four and alpha 64. With
      // none covered it stays transparent, and the division is skipped.
      if (a > 0) {
        image.at(x, y) = {clampByte(r / a), clampByte(g / a), clampByte(b / a),
                          clampByte(255.0 * a / (kSamples * kSamples))};
      }
    }
  }
  return image;
}

}  // namespace lundrove::artgen
