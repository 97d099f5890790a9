#include "display/file_counter.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "display/counter_digits.h"

namespace lundrove::display {
namespace {

// The caption the work background draws beside the cells: what a screen
// reader calls the counter, whose count it reads as the value.
constexpr std::string_view kCounterName = "Nombre de fichiers dans le Pak";

}  // namespace

void FileCounter::showCount(int value) const {
  const std::array<int, 4> glyphs = counterGlyphs(value);
  for (std::size_t cell = 0; cell < cells.size(); ++cell) {
    const int digit = glyphs[cell];
    const platform::BitmapHandle picture =
        digit >= 0 ? digits[static_cast<std::size_t>(digit)] : platform::BitmapHandle{};
    (void)platform.setImage(cells[cell], picture);
  }
  // The units cell always shows a digit: it speaks for the four.
  platform.setAccessibleName(cells.back(), kCounterName);
  (void)platform.setAccessibleValue(cells.back(), std::to_string(value));
}

void FileCounter::blankCounter() const {
  for (const platform::WindowHandle cell : cells) {
    (void)platform.setImage(cell, platform::BitmapHandle{});
  }
  platform.setAccessibleName(cells.back(), {});
  (void)platform.setAccessibleValue(cells.back(), {});
}

}  // namespace lundrove::display
