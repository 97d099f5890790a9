#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "engine/progress_reporter.h"

// The calls a progress reporter receives, as values: for the tests' fakes
// that record them, compare them, or act on one of them.
namespace lundrove {

enum class ProgressEvent { kBegin, kAdvanceTo, kEnd };

// One call: begin with its total, advanceTo with the bytes done, or end
// (value 0).
struct ProgressCall {
  ProgressEvent event;
  std::uint32_t value;
  friend bool operator==(const ProgressCall&, const ProgressCall&) = default;
};

inline constexpr ProgressCall begun(std::uint32_t total) {
  return {ProgressEvent::kBegin, total};
}
inline constexpr ProgressCall advancedTo(std::uint32_t done) {
  return {ProgressEvent::kAdvanceTo, done};
}
inline constexpr ProgressCall ended() {
  return {ProgressEvent::kEnd, 0};
}

// Shown as "begin:12", "advanceTo:4", "end" in failure messages.
inline void PrintTo(const ProgressCall& call, std::ostream* os) {
  switch (call.event) {
    case ProgressEvent::kBegin:
      *os << "begin:" << call.value;
      break;
    case ProgressEvent::kAdvanceTo:
      *os << "advanceTo:" << call.value;
      break;
    case ProgressEvent::kEnd:
      *os << "end";
      break;
  }
}

// Makes the call on `reporter`.
inline void deliver(engine::ProgressReporter& reporter, const ProgressCall& call) {
  switch (call.event) {
    case ProgressEvent::kBegin:
      reporter.begin(call.value);
      break;
    case ProgressEvent::kAdvanceTo:
      reporter.advanceTo(call.value);
      break;
    case ProgressEvent::kEnd:
      reporter.end();
      break;
  }
}

// A moment of a copy, for the tests that act there: the first call of
// `event` whose value is at least `value`. Without an event no call reaches
// it.
struct ProgressPoint {
  std::optional<ProgressEvent> event;
  std::uint32_t value = 0;
  [[nodiscard]] bool reachedBy(const ProgressCall& call) const {
    return event == call.event && call.value >= value;
  }
};

// A reporter that hands each call to onCall() as a value.
class ProgressCallSink : public engine::ProgressReporter {
 public:
  void begin(std::uint32_t total) final { onCall(begun(total)); }
  void advanceTo(std::uint32_t done) final { onCall(advancedTo(done)); }
  void end() final { onCall(ended()); }

 protected:
  virtual void onCall(const ProgressCall& call) = 0;
};

}  // namespace lundrove
