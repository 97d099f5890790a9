#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/res/resource_templates.h"

namespace lundrove::platform::res {

// A decoded DIB and the offset, in the given bytes, just past its pixels.
struct DecodedDib {
  Bitmap bitmap;
  std::size_t end = 0;
};

// The bytes of one stored row of pixels: rows are padded to 32 bits.
[[nodiscard]] std::size_t dibRowStride(int width, std::uint16_t bitCount);

// Decodes a DIB (header, colour table, pixels). For an icon image the
// header's height counts the colour image and the mask; the bitmap gets half
// of it and `end` is where the mask starts.
[[nodiscard]] std::optional<DecodedDib> decodeDibImage(std::span<const std::byte> data,
                                                       bool iconImage);

}  // namespace lundrove::platform::res
