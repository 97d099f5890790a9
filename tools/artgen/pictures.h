#pragma once

#include <optional>

#include "tools/artgen/image.h"
#include "tools/artgen/text_renderer.h"

namespace lundrove::artgen {

// The splash picture: 480 × 360, product name and credit line.
[[nodiscard]] std::optional<RgbImage> makeIntro(const TextRenderer& font);

// The work-screen background: 480 × 360 indexed, captions at fixed places.
[[nodiscard]] std::optional<IndexedImage> makeIntro2(const TextRenderer& font);

// Digit glyph `digit` (0-9): 6 × 10, grey on black.
[[nodiscard]] RgbImage makeDigit(int digit);

// The program's icon, a blue archive box, at `size` × `size` pixels.
[[nodiscard]] RgbaImage makeIcon(int size);

}  // namespace lundrove::artgen
