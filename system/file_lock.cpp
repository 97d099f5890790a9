// Waiting for a file's lock, on every system.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "system/file.h"

namespace lundrove::system {

bool locksUnsupported(int rc) {
  return rc == ENOLCK || rc == EOPNOTSUPP || rc == ENOSYS;
}

int retryWhileBusy(std::chrono::milliseconds wait, const std::function<int()>& attempt,
                   const std::function<bool(int)>& busy) {
  constexpr std::chrono::milliseconds kLongestPause{50};
  const auto until = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause{1};
  for (;;) {
    const int rc = attempt();
    // The clock is looked at only after an attempt, so a wait of zero still tries once.
    if (!busy(rc) || std::chrono::steady_clock::now() >= until) {
      return rc;
    }
    std::this_thread::sleep_for(pause);
    // The pauses run 1, 2, 4, 8, 16, 32 and from then on 50 ms.
    pause = std::min(pause * 2, kLongestPause);
  }
}

int File::lock(std::chrono::milliseconds wait) {
  // Only EWOULDBLOCK is waited out; other errors, those locksUnsupported() accepts among them,
  // come back at once.
  return retryWhileBusy(
      wait, [this] { return tryLock(); }, [](int rc) { return rc == EWOULDBLOCK; });
}

}  // namespace lundrove::system
