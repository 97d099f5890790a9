#pragma once

#include <cstdint>
#include <vector>

#include "tools/artgen/image.h"

namespace lundrove::artgen {

// An ICO file holding one image at 16 bits per pixel (5-5-5, no palette) and
// its 1-bit AND mask; pixels with alpha below 128 are transparent.
[[nodiscard]] std::vector<std::uint8_t> encodeIco16(const RgbaImage& image);

}  // namespace lundrove::artgen
