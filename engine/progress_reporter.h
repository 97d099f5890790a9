#pragma once

#include <cstdint>

namespace lundrove::engine {

// Operation codes of the one progress entry point. A copy operation calls
// Begin, SetTotal once, steps, then End, always in that order.
enum ProgressCode : std::uint32_t {
  kProgressBegin = 50,
  kProgressSetTotal = 51,  // value: total bytes of the operation
  kProgressStep = 52,      // value: bytes done so far; one call per byte
  kProgressEnd = 53,
  // value: bytes done so far after a block. Stands for one kProgressStep call
  // for every value from the previous step's value + 1 up to `value` (the
  // previous value is 0 right after SetTotal), so that a copy moving data in
  // large blocks leaves the display exactly as per-byte stepping would.
  kProgressStepTo = 54,
};

// Receives the progress of a copy. Any code not listed above does nothing.
class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  virtual void progress(std::uint32_t code, std::uint32_t value) = 0;
};

// A reporter that shows nothing.
class SilentProgress final : public ProgressReporter {
 public:
  void progress(std::uint32_t, std::uint32_t) override {}
};

}  // namespace lundrove::engine
