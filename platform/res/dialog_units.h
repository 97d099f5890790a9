#pragma once

// Dialog units: template coordinates scaled by the dialog font. A horizontal
// unit is a quarter of the font's average character width, a vertical unit
// an eighth of its height.

#include "platform/platform.h"

namespace lundrove::platform::res {

struct DialogBaseUnits {
  int x = 0;  // average width of "A".."Z" "a".."z", rounded
  int y = 0;  // character height
  friend bool operator==(const DialogBaseUnits&, const DialogBaseUnits&) = default;
};

// Base units from the total advance of the 52 letters and the font height;
// both at least 1.
[[nodiscard]] DialogBaseUnits baseUnitsFromFont(int advanceOfLetters, int fontHeight);

// A rectangle given in dialog units (x, y, width, height) in pixels, rounded
// to nearest as the system's scaling does.
[[nodiscard]] Rect dialogUnitsToPixels(DialogBaseUnits units, int x, int y, int width, int height);

}  // namespace lundrove::platform::res
