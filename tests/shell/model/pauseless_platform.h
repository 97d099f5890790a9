#pragma once

// A platform that hands every call to another one, except the pause a
// progress window makes before it closes: a test that runs thousands of
// copies counts the pauses instead of waiting for them.

#include <cstdint>

#include "platform/forwarding_platform.h"
#include "platform/platform.h"

namespace lundrove::shell::testing {

class PauselessPlatform final : public platform::ForwardingPlatform {
 public:
  explicit PauselessPlatform(platform::Platform& inner) : ForwardingPlatform(inner) {}

  // The count covers the whole life of the object. Nothing sets it back to zero, so a test that
  // wants the pauses of one step must subtract an earlier reading.
  [[nodiscard]] int pauses() const { return pauses_; }

  void sleep(std::uint32_t) override { ++pauses_; }

 private:
  // Changed only by sleep. It is a plain int without a lock, so the pauses must come from one
  // thread.
  int pauses_ = 0;
};

}  // namespace lundrove::shell::testing
