#include "display/file_counter.h"

#include <cstddef>

#include "display/counter_digits.h"

namespace lundrove::display {

void FileCounter::showCount(int value) const {
  const std::array<int, 4> glyphs = counterGlyphs(value);
  for (std::size_t cell = 0; cell < cells.size(); ++cell) {
    const int digit = glyphs[cell];
    const platform::BitmapHandle picture =
        digit >= 0 ? digits[static_cast<std::size_t>(digit)] : platform::BitmapHandle{};
    (void)platform.setImage(cells[cell], picture);
  }
}

void FileCounter::blankCounter() const {
  for (const platform::WindowHandle cell : cells) {
    (void)platform.setImage(cell, platform::BitmapHandle{});
  }
}

}  // namespace lundrove::display
