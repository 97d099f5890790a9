// add and delete change an existing archive in place; check counts the gaps
// that leaves, and --compact (or an edit that would leave more than half of
// the file as gaps) rewrites the archive whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "system/file.h"
#include "tests/cli/cli_test_support.h"
#include "tests/engine/entry_reader.h"

namespace lundrove::cli {
namespace {

using engine::compactArchive;
using engine::patternBytes;
using engine::readEntries;
using Entries = std::vector<std::pair<std::string, Bytes>>;

class InPlace : public testing::Test {
 protected:
  void SetUp() override {
    writeTree(tree_, {{"new.txt", textBytes("new")}, {"a", patternBytes(9, 9)}});
    writeFile(pak_, old_);
  }
  std::string checked() { return runPak({"check", pak_}).out; }

  TempFolder root_;
  std::string tree_ = root_.file("tree");
  std::string pak_ = root_.file("a.pak");
  const Bytes a_ = patternBytes(1000, 1);
  const Bytes b_ = patternBytes(2000, 2);
  const Bytes old_ = compactArchive({{"a", a_}, {"b", b_}});  // 3140 bytes
};

TEST_F(InPlace, AddAppendsAndCheckCountsTheOldDirectoryAsAGap) {
  const RunResult r = runPak({"add", pak_, "-C", tree_, "new.txt"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const Bytes now = readBytes(pak_);
  EXPECT_EQ(now.size(), old_.size() + 3 + 3 * 64);
  EXPECT_TRUE(std::equal(old_.begin() + 12, old_.end(), now.begin() + 12));
  EXPECT_EQ(readEntries(now), (Entries{{"a", a_}, {"b", b_}, {"new.txt", textBytes("new")}}));
  const RunResult check = runPak({"check", pak_});
  EXPECT_EQ(check.status, kExitOk);
  EXPECT_EQ(check.out, pak_ + ": 3 record(s), no problem found, 128 byte(s) in gaps\n");
}

TEST_F(InPlace, ReplaceAndDeleteLeaveTheOldBytesAsGapsUntilCompact) {
  ASSERT_EQ(runPak({"add", pak_, "-C", tree_, "a"}).status, kExitOk);
  EXPECT_EQ(readEntries(readBytes(pak_)), (Entries{{"b", b_}, {"a", patternBytes(9, 9)}}));
  EXPECT_EQ(checked(), pak_ + ": 2 record(s), no problem found, 1128 byte(s) in gaps\n");
  ASSERT_EQ(runPak({"delete", pak_, "a"}).status, kExitOk);
  EXPECT_EQ(checked(), pak_ + ": 1 record(s), no problem found, 1265 byte(s) in gaps\n");
  ASSERT_EQ(runPak({"delete", "--compact", pak_, "missing"}).status, kExitTrouble);
  ASSERT_EQ(runPak({"add", "--compact", pak_, "-C", tree_, "new.txt"}).status, kExitOk);
  EXPECT_EQ(readBytes(pak_), compactArchive({{"b", b_}, {"new.txt", textBytes("new")}}));
  EXPECT_EQ(checked(), pak_ + ": 2 record(s), no problem found\n");
}

// Deleting the larger entry would leave more than half of the file as gaps:
// the archive is rewritten whole instead.
TEST_F(InPlace, AnEditThatWouldLeaveMostlyGapsRewritesTheArchive) {
  const RunResult r = runPak({"delete", "-v", pak_, "b"});
  ASSERT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.err,
            "lundrove-pak: " + pak_ + ": rewritten whole, as more than half of it would be gaps\n");
  EXPECT_EQ(readBytes(pak_), compactArchive({{"a", a_}}));
}

// The edit holds the archive's lock while it writes: another edit that
// tries to take it at the moment of each write and sync cannot.
TEST_F(InPlace, TheLockIsHeldAtEveryWriteAndSync) {
  std::vector<int> locks;
  system::setFileCallHook([&](system::FileCall) {
    system::File other;
    if (other.openRead(pak_) == 0) {
      locks.push_back(other.tryLock());
    }
    return 0;
  });
  const RunResult r = runPak({"add", pak_, "-C", tree_, "new.txt"});
  system::setFileCallHook({});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(locks, std::vector<int>(4, EWOULDBLOCK));
}

}  // namespace
}  // namespace lundrove::cli
