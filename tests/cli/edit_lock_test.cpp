// The lock file that gives edits of one archive their turns.
#include "cli/edit_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/engine/copy_test_support.h"

namespace lundrove::cli {
namespace {

// Edits that take and end their turns back to back, as scripts run them: an
// edit that looks while the one before removes its lock file waits for its
// turn, and never takes that file for something else at the name.
TEST(EditLock, AnEditThatLooksWhileTheOneBeforeEndsGetsItsTurn) {
  engine::TempFolder folder;
  const std::string archive = folder.file("w.pak");
  std::atomic<int> refused{0};
  const auto edits = [&] {
    for (int i = 0; i < 2000; ++i) {
      EditLock lock;
      if (lock.take(archive, std::chrono::seconds{5}) != 0) {
        ++refused;
      }
    }
  };
  std::thread first(edits);
  std::thread second(edits);
  first.join();
  second.join();
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(engine::folderNames(folder.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace lundrove::cli
