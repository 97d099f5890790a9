// Waiting for a file's lock, on every system.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "system/file.h"

namespace lundrove::system {

int File::lock(std::chrono::milliseconds wait) {
  // Short looks at first, so that a lock held for a moment costs little.
  constexpr std::chrono::milliseconds kLongestPause{50};
  const auto until = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause{1};
  for (;;) {
    const int rc = tryLock();
    if (rc != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
      return rc;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPause);
  }
}

}  // namespace lundrove::system
