/*
 * Holds the pixel and picture types that the painters fill and the encoders read.
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lundrove::artgen {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Pixels are stored top row first in every image type.
template <typename Pixel>
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;

  Image() = default;
  // Neither size may be negative, as the cast would turn it into a huge count.
  Image(int w, int h, Pixel fill = {})
      : width(w),
        height(h),
        pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  [[nodiscard]] bool contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height;
  }
  // Does not check its range: a column past the width lands in the next row. Call contains first
  // when a position may fall outside.
  Pixel& at(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  [[nodiscard]] const Pixel& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

using RgbImage = Image<Rgb>;
using RgbaImage = Image<Rgba>;
using GrayImage = Image<std::uint8_t>;  // coverage 0..255

// An 8-bit picture with its 256-colour palette.
struct IndexedImage {
  // Any byte is a valid index, since the palette has 256 entries.
  Image<std::uint8_t> indices;
  std::array<Rgb, 256> palette{};
};

}  // namespace lundrove::artgen
