// Dialog unit scaling from the dialog font's base units.
#include "platform/res/dialog_units.h"

#include <gtest/gtest.h>

namespace lundrove::platform::qt {
namespace {

TEST(DialogUnits, BaseUnitsAverageTheLettersAsTheSystemDoes) {
  struct Case {
    int advance;
    int height;
    res::DialogBaseUnits expected;
  };
  const Case cases[] = {
      {312, 13, {6, 13}},  // 6.0 per letter
      {338, 13, {7, 13}},  // 6.5 rounds up
      {337, 14, {6, 14}},  // just below 6.5
      {0, 0, {1, 1}},      // never zero: scaling must not collapse
  };
  for (const Case& c : cases) {
    EXPECT_EQ(res::baseUnitsFromFont(c.advance, c.height), c.expected) << c.advance;
  }
}

TEST(DialogUnits, RectanglesScaleByQuartersAndEighthsRounded) {
  const res::DialogBaseUnits units{6, 13};
  // 126 x 55 units: 126*6/4 = 189, 55*13/8 = 89.375 -> 89.
  EXPECT_EQ(res::dialogUnitsToPixels(units, 0, 0, 126, 55), (Rect{0, 0, 189, 89}));
  // 12,33 40x15: x 18, y 53.625 -> 54, w 60, h 24.375 -> 24.
  EXPECT_EQ(res::dialogUnitsToPixels(units, 12, 33, 40, 15), (Rect{18, 54, 78, 78}));
  // Halves round away from zero: 1*6/4 = 1.5 -> 2; -1 -> -2.
  EXPECT_EQ(res::dialogUnitsToPixels(units, 1, -1, 1, 0).left, 2);
  EXPECT_EQ(res::dialogUnitsToPixels({6, 12}, 0, -1, 0, 0).top, -2);
}

}  // namespace
}  // namespace lundrove::platform::qt
