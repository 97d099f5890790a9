#pragma once

#include <cstdint>
#include <vector>

#include "tools/artgen/image.h"

namespace lundrove::artgen {

// A PNG file (8-bit RGBA), each row filtered as compresses best and the
// whole deflated by zlib at its strongest level. Empty when zlib fails.
[[nodiscard]] std::vector<std::uint8_t> encodePng(const RgbaImage& image);

}  // namespace lundrove::artgen
