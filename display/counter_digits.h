#pragma once

#include <array>

namespace lundrove::display {

// What each of the four counter cells shows, thousands first: the digit, or
// -1 for an empty cell. Leading zeros are empty cells; the units cell always
// shows its digit, so 0 shows a single 0.
// Precondition: 0 <= value <= 9999 (the table holds at most 8000 rows). Other
// values give no particular result, but a harmless one: every element is a
// digit or -1.
[[nodiscard]] std::array<int, 4> counterGlyphs(int value);

}  // namespace lundrove::display
