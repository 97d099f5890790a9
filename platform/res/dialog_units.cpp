// Dialog unit scaling.
#include "platform/res/dialog_units.h"

#include <algorithm>
#include <cstdint>

namespace lundrove::platform::res {
namespace {

// value * numerator / denominator rounded to nearest, halves away from zero.
int scaleRounded(int value, int numerator, int denominator) {
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t rounded =
      product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

}  // namespace

DialogBaseUnits baseUnitsFromFont(int advanceOfLetters, int fontHeight) {
  // Half the width of 26 letters, rounded up: the system's own averaging.
  const int averageWidth = (advanceOfLetters / 26 + 1) / 2;
  return {std::max(1, averageWidth), std::max(1, fontHeight)};
}

Rect dialogUnitsToPixels(DialogBaseUnits units, int x, int y, int width, int height) {
  const int left = scaleRounded(x, units.x, 4);
  const int top = scaleRounded(y, units.y, 8);
  return {left, top, left + scaleRounded(width, units.x, 4),
          top + scaleRounded(height, units.y, 8)};
}

}  // namespace lundrove::platform::res
