#pragma once

#include <cstdint>
#include <vector>

#include "tools/artgen/image.h"

namespace lundrove::artgen {

// A BMP file, 24 bits per pixel, uncompressed, rows bottom-up.
[[nodiscard]] std::vector<std::uint8_t> encodeBmp24(const RgbImage& image);

// A BMP file, 8 bits per pixel with a 256-entry palette, RLE8-compressed.
[[nodiscard]] std::vector<std::uint8_t> encodeBmpRle8(const IndexedImage& image);

// The RLE8 stream of an 8-bit picture (bottom row first), ending with the
// end-of-bitmap escape.
[[nodiscard]] std::vector<std::uint8_t> encodeRle8(const Image<std::uint8_t>& indices);

}  // namespace lundrove::artgen
