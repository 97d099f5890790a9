#pragma once

#include <cstdint>

namespace lundrove::engine {

// Receives the progress of one copy operation: begin once, advanceTo as the
// bytes move, then end, always in that order. Byte counts are shown as 32-bit
// values; a larger one arrives as the largest 32-bit value.
class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  // The operation starts; `total` bytes are to be copied.
  virtual void begin(std::uint32_t total) = 0;
  // `done` bytes copied so far, never less than at the last call. One call stands
  // for every byte from the last figure (0 right after begin) up to `done`,
  // so a copy that moves large blocks is shown as if it moved byte by byte.
  virtual void advanceTo(std::uint32_t done) = 0;
  // The operation is over, whether it succeeded or not.
  virtual void end() = 0;
};

// A reporter that shows nothing.
class SilentProgress final : public ProgressReporter {
 public:
  void begin(std::uint32_t) override {}
  void advanceTo(std::uint32_t) override {}
  void end() override {}
};

}  // namespace lundrove::engine
