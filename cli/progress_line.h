#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

#include "engine/progress_reporter.h"

namespace lundrove::cli {

// The progress of a long copy on one line of a terminal, redrawn in place:
// bytes done, the total and the rate. Drawn only when enabled, only once the
// work has run for a while, at most a few times a second; wiped at the end.
class ProgressLine final : public engine::ProgressReporter {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void begin(std::uint32_t total) override;
  void advanceTo(std::uint32_t done) override;
  // Wipes the line.
  void end() override;

  // The line for `done` of `total` bytes after `elapsed`.
  [[nodiscard]] static std::string text(std::uint64_t done, std::uint64_t total,
                                        Clock::duration elapsed);

  // The moment used as "now": the clock, unless a test sets it.
  void setClockForTest(Clock::time_point (*now)()) { now_ = now; }

 private:
  void draw(Clock::time_point now);
  void wipe();

  std::ostream& err_;
  bool enabled_;
  Clock::time_point (*now_)() = &Clock::now;
  Clock::time_point start_{};
  Clock::time_point lastDraw_{};
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  std::size_t drawnWidth_ = 0;
};

}  // namespace lundrove::cli
