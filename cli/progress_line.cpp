// The progress line of long copies on a terminal.
#include "cli/progress_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace lundrove::cli {
namespace {

// Quick work shows nothing; a shown line is redrawn at most this often.
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string mib(double bytes) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f MiB", bytes / (1024.0 * 1024.0));
  return text.data();
}

}  // namespace

ProgressLine::~ProgressLine() {
  wipe();
}

// 3 MiB of 12 MiB after 2 seconds gives "3.0 MiB of 12.0 MiB, 1.5 MiB/s". The rate is the average
// since begin, and 0 while no time has passed.
std::string ProgressLine::text(std::uint64_t done, std::uint64_t total, Clock::duration elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  return mib(static_cast<double>(done)) + " of " + mib(static_cast<double>(total)) + ", " +
         mib(rate) + "/s";
}

void ProgressLine::begin(std::uint32_t total) {
  if (!enabled_) {
    return;
  }
  start_ = now_();
  done_ = 0;
  total_ = total;
}

void ProgressLine::advanceTo(std::uint32_t done) {
  if (!enabled_) {
    return;
  }
  const Clock::time_point now = now_();
  done_ = done;
  // A width of 0 means that no line is on the screen, so the first draw does not wait for the
  // redraw interval.
  if (now - start_ >= kQuietStart && (drawnWidth_ == 0 || now - lastDraw_ >= kRedrawEvery)) {
    draw(now);
  }
}

void ProgressLine::end() {
  if (enabled_) {
    wipe();
  }
}

void ProgressLine::draw(Clock::time_point now) {
  const std::string line = text(done_, total_, now - start_);
  err_ << '\r' << line;
  if (line.size() < drawnWidth_) {
    // Spaces cover the tail of a longer line; the text is then written again to leave the cursor
    // right behind it.
    err_ << std::string(drawnWidth_ - line.size(), ' ') << '\r' << line;
  }
  err_.flush();
  // Keeps the widest line so far, so that wipe clears every column that was written to.
  drawnWidth_ = std::max(drawnWidth_, line.size());
  lastDraw_ = now;
}

void ProgressLine::wipe() {
  if (drawnWidth_ > 0) {
    err_ << '\r' << std::string(drawnWidth_, ' ') << '\r';
    err_.flush();
    // Makes a second wipe do nothing, as when the destructor runs after end().
    drawnWidth_ = 0;
  }
}

}  // namespace lundrove::cli
