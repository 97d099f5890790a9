// The faults the memory file system injects and what it keeps for a power
// cut, through the engine's file layer as the fuzzer uses them.
#include <gtest/gtest.h>

#include <cerrno>
#include <span>
#include <string>
#include <string_view>

#include "system/file.h"
#include "tests/memfs/memory_file_system.h"

namespace lundrove::memfs {
namespace {

std::span<const std::byte> bytes(std::string_view text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

std::string text(const std::vector<std::byte>& held) {
  return {reinterpret_cast<const char*>(held.data()), held.size()};
}

class FaultsAndPowerCuts : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.reset();
    ASSERT_TRUE(fs.makeFolder("/d"));
    ASSERT_TRUE(fs.writeFile("/d/old", bytes("old")));
  }
  void TearDown() override { fs.reset(); }

  // What the image holds at `path`: its bytes, or "-" when it holds nothing.
  static std::string at(const PowerCutImage& image, std::string_view path) {
    for (const auto& [name, node] : image) {
      if (name == path) {
        return text(node.bytes);
      }
    }
    return "-";
  }

  MemoryFileSystem& fs = MemoryFileSystem::instance();
};

// The call the plan numbers fails among the kinds it names, once or from
// then on; a short write keeps the first half of its bytes.
TEST_F(FaultsAndPowerCuts, ThePlansCallFailsOnceOrFromThenOn) {
  const struct {
    bool sticky;
    bool shortWrite;
    int thirdWrite;       // the errno value of the third write
    const char* written;  // what the file holds after four writes of "ab"
  } cases[] = {{false, false, ENOSPC, "ababab"},
               {true, false, ENOSPC, "abab"},
               {true, true, ENOSPC, "ababaa"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sticky * 2 + c.shortWrite);
    fs.clear();
    ASSERT_TRUE(fs.makeFolder("/d"));
    fs.faults = {3, ENOSPC, 1u << static_cast<unsigned>(FaultCall::kWrite), c.sticky, c.shortWrite};
    system::File file;
    ASSERT_EQ(file.createExclusive("/d/f"), 0);  // a create is not counted
    int rc[4] = {};
    for (int& each : rc) {
      each = file.writeAll(bytes("ab"));
    }
    EXPECT_EQ(rc[0], 0);
    EXPECT_EQ(rc[1], 0);
    EXPECT_EQ(rc[2], c.thirdWrite);
    EXPECT_EQ(rc[3], c.sticky ? ENOSPC : 0);
    file.close();
    EXPECT_EQ(text(*fs.fileBytes("/d/f")), c.written);
    EXPECT_EQ(fs.faultsInjected(), c.sticky ? 2u : 1u);
  }
}

// A cut keeps the names as last synced in one form and every name change in
// the other, with each file's bytes as last synced in both.
TEST_F(FaultsAndPowerCuts, ACutKeepsWhatTheSyncsMadeDurable) {
  fs.keepDurability = true;
  fs.markAllDurable();
  system::Folder folder;
  ASSERT_EQ(folder.open("/d"), 0);
  system::File synced;
  ASSERT_EQ(synced.createExclusiveIn(folder, "synced"), 0);
  ASSERT_EQ(synced.writeAll(bytes("complete")), 0);
  ASSERT_EQ(synced.sync(), 0);
  system::File unsynced;
  ASSERT_EQ(unsynced.createExclusiveIn(folder, "unsynced"), 0);
  ASSERT_EQ(unsynced.writeAll(bytes("lost")), 0);
  ASSERT_EQ(folder.sync(), 0);
  ASSERT_EQ(folder.renameReplacing("synced", "old"), 0);
  // The cut comes at the next call the file layer makes.
  fs.cutAt = 1;
  ASSERT_EQ(synced.writeAll(bytes(" and more")), 0);
  ASSERT_TRUE(fs.cutTaken());
  const PowerCutImage& namesSynced = fs.namesAsSynced();
  EXPECT_EQ(at(namesSynced, "d/old"), "old");
  EXPECT_EQ(at(namesSynced, "d/synced"), "complete");
  EXPECT_EQ(at(namesSynced, "d/unsynced"), "");
  const PowerCutImage& namesDone = fs.namesAsDone();
  EXPECT_EQ(at(namesDone, "d/old"), "complete");
  EXPECT_EQ(at(namesDone, "d/synced"), "-");
  EXPECT_EQ(at(namesDone, "d/unsynced"), "");
}

}  // namespace
}  // namespace lundrove::memfs
