#pragma once

#include <cstdint>
#include <vector>

#include "tools/artgen/image.h"

namespace lundrove::artgen {

// A PNG file (8-bit RGBA) whose image data is a zlib stream of stored
// (uncompressed) deflate blocks.
[[nodiscard]] std::vector<std::uint8_t> encodePng(const RgbaImage& image);

}  // namespace lundrove::artgen
