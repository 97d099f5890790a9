// A volume that fills up during a rebuild or an extraction, on a real FAT
// volume that tests/wine/full_volume.sh mounts: the old files stay whole and
// no temporary is left on the volume.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/rebuild.h"
#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

// The folder of the 1 MiB volume, or empty outside tests/wine/full_volume.sh.
std::string fullVolume() {
  const char* volume = std::getenv("LUNDROVE_FULL_VOLUME");
  return volume == nullptr ? std::string() : std::string(volume);
}

class Win32FullVolume : public testing::Test {
 protected:
  void SetUp() override {
    volume_ = fullVolume();
    if (volume_.empty()) {
      GTEST_SKIP() << "needs the small volume that tests/wine/full_volume.sh mounts";
    }
    for (const std::string& name : folderNames(volume_)) {
      std::filesystem::remove_all(fsPath(volume_ + "\\" + name));
    }
  }
  std::string file(const std::string& name) const { return volume_ + "\\" + name; }

  std::string volume_;
  TempFolder elsewhere_;
};

TEST_F(Win32FullVolume, ARebuildThatDoesNotFitLeavesTheOldArchiveWhole) {
  const std::vector<std::byte> old = compactArchive({{"x", patternBytes(300 * 1024, 1)}});
  writeFile(file("a.pak"), old);
  writeFile(elsewhere_.file("big.bin"), patternBytes(600 * 1024, 2));
  auto state = emptyState();
  openArchive(*state, file("a.pak"));
  addFile(*state, elsewhere_.file("big.bin"), "big");
  SilentProgress progress;
  const Status status = rebuildArchive(*state, file("a.pak"), progress);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.failure().kind, FailureKind::kWriteFailed);
  EXPECT_NE(status.failure().osError, 0);
  EXPECT_EQ(readBytes(file("a.pak")), old);
  EXPECT_EQ(folderNames(volume_), std::vector<std::string>{"a.pak"});
  EXPECT_TRUE(extractRow(*state, 0, elsewhere_.file("x.out"), progress).ok());
  EXPECT_EQ(readBytes(elsewhere_.file("x.out")), patternBytes(300 * 1024, 1));
}

TEST_F(Win32FullVolume, AnOutputThatDoesNotFitKeepsItsOldBytes) {
  writeFile(elsewhere_.file("a.pak"), compactArchive({{"big", patternBytes(1200 * 1024, 3)}}));
  writeFile(file("big"), textBytes("old big"));
  auto state = emptyState();
  openArchive(*state, elsewhere_.file("a.pak"));
  SilentProgress progress;
  const ExtractionReport report = extractAll(*state, volume_, progress);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].kind, FailureKind::kWriteFailed);
  EXPECT_EQ(readBytes(file("big")), textBytes("old big"));
  EXPECT_EQ(folderNames(volume_), std::vector<std::string>{"big"});
}

// FAT has no hard links: new outputs are moved in by a rename that never
// replaces, existing ones by one that does.
TEST_F(Win32FullVolume, NewAndExistingOutputsAreWrittenWithoutLinks) {
  writeFile(elsewhere_.file("a.pak"),
            compactArchive({{"new.txt", patternBytes(10, 1)}, {"old.txt", patternBytes(20, 2)}}));
  writeFile(file("old.txt"), textBytes("old"));
  auto state = emptyState();
  openArchive(*state, elsewhere_.file("a.pak"));
  SilentProgress progress;
  EXPECT_TRUE(extractAll(*state, volume_, progress).ok());
  EXPECT_EQ(readBytes(file("new.txt")), patternBytes(10, 1));
  EXPECT_EQ(readBytes(file("old.txt")), patternBytes(20, 2));
  EXPECT_EQ(folderNames(volume_), (std::vector<std::string>{"new.txt", "old.txt"}));
}

}  // namespace
}  // namespace lundrove::engine
