#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "display/progress_text.h"
#include "display/progress_window.h"
#include "engine/progress_reporter.h"
#include "tests/progress_calls.h"
#include "tests/shell/window/window_test_support.h"

namespace lundrove::shell {
namespace {

using display::ProgressWindow;
using platform::Rect;

// The 42-character line: written field, then total field, 10 characters each.
std::string line(const std::string& written, const std::string& total) {
  return "Blocks \xE9"
         "crits: " +
         written + "  sur  " + total;
}
std::string field(const std::string& digits) {
  return std::string(10 - digits.size(), ' ') + digits;
}

class ProgressWindowTest : public StartedProgramTest {
 protected:
  void SetUp() override {
    StartedProgramTest::SetUp();
    reporter = std::make_unique<ProgressWindow>(*platform, text, shell.mainWindow);
  }

  display::ProgressText text;
  std::unique_ptr<ProgressWindow> reporter;
  ProgressWindow& window() { return *reporter; }
};

TEST_F(ProgressWindowTest, BeginOpensACaptionedWindowOverTheMainWindow) {
  window().begin(0);
  ASSERT_TRUE(platform->isWindow(window().window()));
  const auto main = platform->getWindowRect(shell.mainWindow);
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(platform->getWindowRect(window().window()),
            (Rect{main->left + 93, main->top + 165, main->left + 393, main->top + 235}));
  EXPECT_EQ(platform->getWindowText(window().window()).text, "Lundrove Version 1.0");
  EXPECT_TRUE(platform->isWindowVisible(window().window()));
  EXPECT_FALSE(driver.hasCloseBox(window().window()));
  EXPECT_TRUE(driver.hasFixedSize(window().window()));

  EXPECT_EQ(driver.controlRect(window().label()), (Rect{40, 15, 294, 28}));
  EXPECT_TRUE(platform->isWindowVisible(window().label()));
  EXPECT_EQ(platform->getWindowText(window().label()).text, line(field("0"), field("0")));

  // A tool window of the main window for the desktop: kept over it, no
  // taskbar entry, and no icon (its class has none; the main window's is
  // not borrowed).
  const platform::qt::DesktopWindowInfo desktop = driver.desktopInfo(window().window());
  EXPECT_TRUE(desktop.toolWindow);
  EXPECT_EQ(desktop.transientFor, shell.mainWindow);
  EXPECT_FALSE(desktop.hasIcon);
  EXPECT_TRUE(driver.desktopInfo(shell.mainWindow).hasIcon);

  // Owned by the main window: it goes with it.
  platform->destroyWindow(shell.mainWindow);
  EXPECT_FALSE(platform->isWindow(window().window()));
}

TEST_F(ProgressWindowTest, ShowsTheLineAfterTheTotalAndAfterEachRefresh) {
  struct Step {
    ProgressCall call;
    std::string shown;
  };
  const Step steps[] = {
      {begun(12345), line(field("345"), field("12345"))},
      {advancedTo(1999), line(field("345"), field("12345"))},
      {advancedTo(2000), line(field("2345"), field("12345"))},
      {advancedTo(2001), line(field("2345"), field("12345"))},
      {advancedTo(12344), line(field("12345"), field("12345"))},
      {advancedTo(12345), line(field("12345"), field("12345"))},
      {advancedTo(12345), line(field("12345"), field("12345"))},  // no figure twice
  };
  for (const Step& s : steps) {
    deliver(window(), s.call);
    EXPECT_EQ(platform->getWindowText(window().label()).text, s.shown)
        << testing::PrintToString(s.call);
  }
  // A screen reader reads the line as the label's text.
  const platform::qt::AccessibleInfo read = driver.accessibleOf(window().label());
  EXPECT_EQ(read.role, "StaticText");
  EXPECT_EQ(read.name, "Progression");
  EXPECT_EQ(read.value,
            "Blocks \xC3\xA9"
            "crits:      12345  sur       12345");
  // What the widget draws, in the screen's encoding.
  EXPECT_EQ(driver.shownText(window().label()),
            "Blocks \xC3\xA9"
            "crits:      12345  sur       12345");
}

// The rightmost column of the label's rows that is not the label's grey, or
// -1; columns are client pixels of the progress window.
int rightmostInk(const platform::qt::ClientPixels& grab, const Rect& label) {
  constexpr std::uint32_t kFace = 0xC0C0C0;
  int rightmost = -1;
  for (int y = label.top; y < label.bottom && y < grab.height; ++y) {
    for (int x = label.left; x < label.right && x < grab.width; ++x) {
      if (grab.at(x, y) != kFace) {
        rightmost = std::max(rightmost, x);
      }
    }
  }
  return rightmost;
}

TEST_F(ProgressWindowTest, TheLongestLineIsDrawnWholeOnOneRow) {
  // Ten-digit numbers in both fields: the widest line the label ever shows.
  window().begin(4294967295U);
  window().advanceTo(4294966000U);
  ASSERT_EQ(platform->getWindowText(window().label()).text, line("4294966295", "4294967295"));
  platform->sleep(0);  // carries out the repaints the pacing held back
  const auto label = driver.controlRect(window().label());
  ASSERT_TRUE(label.has_value());
  const int ink = rightmostInk(driver.grabClient(window().window()), *label);
  // The total ends the line: its last digit is drawn near the label's right
  // end, and not cut by it (a cut glyph leaves ink in the last columns).
  EXPECT_GE(ink, label->right - 14) << "the line broke before the total";
  EXPECT_LT(ink, label->right - 1) << "the last digit is cut by the label's edge";
}

TEST_F(ProgressWindowTest, PerByteStepsRefreshEvery2000th) {
  window().begin(13345);
  for (std::uint32_t value = 1; value <= 13345; ++value) {
    window().advanceTo(value);
  }
  // The last refresh was at 12000: the written field stays below the total.
  EXPECT_EQ(platform->getWindowText(window().label()).text, line(field("12345"), field("13345")));
}

TEST_F(ProgressWindowTest, ATotalBelow2000KeepsTheFirstLine) {
  window().begin(1999);
  const std::string first = line(field("999"), field("1999"));
  EXPECT_EQ(platform->getWindowText(window().label()).text, first);
  window().advanceTo(1999);
  EXPECT_EQ(platform->getWindowText(window().label()).text, first);
}

TEST_F(ProgressWindowTest, RefreshesInABurstArePacedToAboutSixtyPaintsASecond) {
  // A copy that refreshes about once a millisecond for a quarter second.
  constexpr std::uint32_t kRefreshes = 200;
  window().begin(kRefreshes * 2000);
  driver.countPaints(window().label());
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t i = 1; i <= kRefreshes; ++i) {
    window().advanceTo(i * 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // Every step was a refresh and the label holds the latest line...
  EXPECT_EQ(platform->getWindowText(window().label()).text, line(field("400000"), field("400000")));
  // ...but the screen was refreshed about once per 16 ms, not 200 times. One
  // refresh may draw the label twice: its pending text, then the repaint.
  const int paints = driver.paintCount(window().label());
  const int refreshes = static_cast<int>(elapsed.count() / 16) + 2;
  EXPECT_LE(paints, 2 * refreshes) << elapsed.count() << " ms";
  EXPECT_GE(paints, 1);
}

TEST_F(ProgressWindowTest, EndKeepsTheWindowOpenForHalfASecondThenClosesIt) {
  window().begin(0);
  EXPECT_EQ(platform->getWindowText(window().label()).text, line(field("0"), field("0")));
  const platform::WindowHandle opened = window().window();
  const auto start = std::chrono::steady_clock::now();
  window().end();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_FALSE(platform->isWindow(opened));
  EXPECT_FALSE(window().window());
  EXPECT_FALSE(window().label());
}

TEST_F(ProgressWindowTest, TheLineOutlivesTheWindow) {
  // A later operation starts with the written field the last refresh left.
  window().begin(6500);
  window().advanceTo(6500);
  window().end();
  window().begin(10);
  EXPECT_EQ(platform->getWindowText(window().label()).text, line("      6 10", field("10")));
}

TEST_F(ProgressWindowTest, DestroyingAnOpenReporterClosesItsWindow) {
  platform::WindowHandle opened;
  {
    ProgressWindow early(*platform, text, shell.mainWindow);
    early.begin(10);
    opened = early.window();
    ASSERT_TRUE(platform->isWindow(opened));
  }
  EXPECT_FALSE(platform->isWindow(opened));
}

TEST_F(ProgressWindowTest, ASecondBeginKeepsOneWindow) {
  window().begin(0);
  const platform::WindowHandle first = window().window();
  window().begin(0);
  EXPECT_FALSE(platform->isWindow(first));
  EXPECT_TRUE(platform->isWindow(window().window()));
}

}  // namespace
}  // namespace lundrove::shell
