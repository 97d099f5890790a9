/*
 * Works out what the counter cells show by splitting the value into digits and blanking leading
 * zeros.
 */
#include "display/counter_digits.h"

#include <cstdint>

#include "display/progress_text.h"

namespace lundrove::display {

std::array<int, 4> counterGlyphs(int value) {
  const auto number = static_cast<std::uint32_t>(value);
  const DecimalDigits digits = splitDigits(number, kCounterPlaces);
  std::array<int, 4> glyphs{};
  for (std::size_t cell = 0; cell < kCounterPlaces; ++cell) {
    const std::size_t power = kCounterPlaces - 1 - cell;
    // For 42 the cells become -1, -1, 4, 2.
    glyphs[cell] = placeIsBlank(number, power) ? -1 : digits.digit[cell];
  }
  return glyphs;
}

}  // namespace lundrove::display
