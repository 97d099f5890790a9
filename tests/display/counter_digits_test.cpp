/*
 * Checks counterGlyphs against a table of values: four cells, most significant first, in which the
 * places above the number's first digit hold kEmpty.
 */
#include "display/counter_digits.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace lundrove::display {
namespace {

TEST(CounterGlyphs, LeadingZerosAreEmptyCellsAndUnitsAlwaysShow) {
  constexpr int kEmpty = -1;
  struct Case {
    int value;
    std::array<int, 4> glyphs;
  };
  // In 105 the zero stands behind a digit and is kept: {-1, 1, 0, 5}.
  const std::vector<Case> cases = {
      {0, {kEmpty, kEmpty, kEmpty, 0}},
      {7, {kEmpty, kEmpty, kEmpty, 7}},
      {40, {kEmpty, kEmpty, 4, 0}},
      {105, {kEmpty, 1, 0, 5}},
      {999, {kEmpty, 9, 9, 9}},
      {1000, {1, 0, 0, 0}},
      {1001, {1, 0, 0, 1}},
      {8000, {8, 0, 0, 0}},
      {9999, {9, 9, 9, 9}},
      {100, {kEmpty, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(counterGlyphs(c.value), c.glyphs);
  }
}

}  // namespace
}  // namespace lundrove::display
