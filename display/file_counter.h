#pragma once

#include <array>

#include "platform/platform.h"

namespace lundrove::display {

// The four digit cells at the bottom of the main window, thousands first, and
// the ten digit glyphs.
struct FileCounter {
  platform::Platform& platform;
  const std::array<platform::WindowHandle, 4>& cells;
  const std::array<platform::BitmapHandle, 10>& digits;

  // Shows value (0..9999) with leading cells blank; every cell gets exactly one
  // picture change. A screen reader finds the count as the counter's value.
  void showCount(int value) const;
  // Removes the picture from every cell, and the count from screen readers.
  void blankCounter() const;
};

}  // namespace lundrove::display
