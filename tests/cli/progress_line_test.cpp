// The progress line: only on request, only for long work, redrawn in place
// at a bounded rate and wiped at the end.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace lundrove::cli {
namespace {

using namespace std::chrono_literals;

ProgressLine::Clock::time_point fakeNow;
ProgressLine::Clock::time_point now() {
  return fakeNow;
}

// Runs a copy of 100 MiB in steps of 1 MiB, `perStep` apart; what was drawn.
std::string drawn(bool enabled, ProgressLine::Clock::duration perStep) {
  std::ostringstream err;
  {
    ProgressLine line(err, enabled);
    line.setClockForTest(&now);
    fakeNow = {};
    line.begin(100u << 20);
    for (std::uint32_t mib = 1; mib <= 100; ++mib) {
      fakeNow += perStep;
      line.advanceTo(mib << 20);
    }
    line.end();
  }
  return err.str();
}

TEST(ProgressLine, QuickOrUnwantedWorkShowsNothing) {
  EXPECT_EQ(drawn(false, 1s), "");
  EXPECT_EQ(drawn(true, 4ms), "");  // 0.4 s in all
}

TEST(ProgressLine, LongWorkRedrawsInPlaceAtMostTenTimesASecondThenWipes) {
  const std::string text = drawn(true, 20ms);  // 2 s in all
  // Shown from 0.5 s on, every 100 ms: 16 lines, each starting with a return.
  std::size_t lines = 0;
  for (std::size_t at = text.find("MiB/s"); at != std::string::npos;
       at = text.find("MiB/s", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 16u);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.rfind("\r", 0), 0u);
  // The last thing written blanks the line and returns to its start.
  const std::size_t lastReturn = text.find_last_of('\r', text.size() - 2);
  EXPECT_EQ(text.back(), '\r');
  EXPECT_EQ(text.substr(lastReturn + 1, text.size() - lastReturn - 2).find_first_not_of(' '),
            std::string::npos);
}

TEST(ProgressLine, TextGivesDoneTotalAndRate) {
  EXPECT_EQ(ProgressLine::text(50u << 20, 200u << 20, 2s), "50.0 MiB of 200.0 MiB, 25.0 MiB/s");
  EXPECT_EQ(ProgressLine::text(0, 0, 0s), "0.0 MiB of 0.0 MiB, 0.0 MiB/s");
}

}  // namespace
}  // namespace lundrove::cli
