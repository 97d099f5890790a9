// What an interrupted writer leaves beside its outputs, and what the next
// writer of the same kind does with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/temp_names.h"
#include "system/file.h"
#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

// Each extraction removes the temporaries an interrupted one left for the
// outputs it writes, unless a running program holds them (locked, as every
// temporary is while it is written); the temporaries of other outputs,
// names that only look like them and other files stay.
TEST(LeftoverTemporaries, EachExtractionRemovesThoseOfItsOutputsThatNoProgramHolds) {
  const std::string dead = tempPrefixFor("x") + "dead01";
  const std::string held = tempPrefixFor("x") + "held02";
  const std::string deadInFolder = tempPrefixFor("y") + "dead04";
  const std::string otherOutput = tempPrefixFor("z") + "dead03";
  const std::string lookAlike = tempPrefixFor("x") + "abc";
  const std::string notMarked = ".x.other-dead05";
  const struct {
    const char* way;
    std::function<bool(ArchiveState&, const std::string&)> extract;
    std::vector<std::string> written;  // below the folder
  } ways[] = {
      {"extract all",
       [](ArchiveState& state, const std::string& out) {
         SilentProgress progress;
         return extractAll(state, out, progress).ok();
       },
       {"x", "y"}},
      {"extract one",
       [](ArchiveState& state, const std::string& out) {
         SilentProgress progress;
         return extractRow(state, 0, out + "/x", progress).ok();
       },
       {"x"}},
      {"folders kept (lundrove-pak extract)",
       [](ArchiveState& state, const std::string& out) {
         SilentProgress progress;
         return extractRows(state, out, {0, 1}, {}, progress).ok();
       },
       {"d", "x"}},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    TempFolder folder;
    writeFile(folder.file("a.pak"),
              compactArchive({{"x", patternBytes(5, 1)}, {"d/y", patternBytes(6, 2)}}));
    const std::string out = folder.file("out");
    std::filesystem::create_directories(fsPath(out + "/d"));
    const std::vector<std::string> planted = {dead, held, otherOutput, lookAlike, notMarked};
    for (const std::string& name : planted) {
      writeFile(out + "/" + name, textBytes("left over"));
    }
    writeFile(out + "/d/" + deadInFolder, textBytes("left over"));
    system::File holder;
    ASSERT_EQ(holder.openRead(out + "/" + held), 0);
    ASSERT_EQ(holder.tryLock(), 0);
    auto state = emptyState();
    openArchive(*state, folder.file("a.pak"));
    ASSERT_TRUE(w.extract(*state, out));

    std::vector<std::string> expected = {held, otherOutput, lookAlike, notMarked, "d"};
    if (std::find(w.written.begin(), w.written.end(), "y") != w.written.end()) {
      expected.push_back("y");
    }
    expected.push_back("x");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderNames(out), expected);
    // The folder of "d/y" is cleaned only by the extraction that writes there.
    const bool wroteInD = std::string(w.way).starts_with("folders");
    EXPECT_EQ(folderNames(out + "/d"),
              wroteInD ? std::vector<std::string>{"y"} : std::vector<std::string>{deadInFolder});
    EXPECT_EQ(readBytes(out + "/x"), patternBytes(5, 1));
  }
}

// A row whose name looks like a temporary of another row's output is an
// output like any other: the clean-up after the copies leaves it, whether
// it was written before that output or after, flat or in its folder.
TEST(LeftoverTemporaries, AnOutputNamedLikeATemporaryIsKept) {
  const std::string lookAlike = tempPrefixFor("x") + "abc123";
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({{lookAlike, patternBytes(3, 1)},
                                                  {"x", patternBytes(4, 2)},
                                                  {"d/" + tempPrefixFor("z") + "dead01", {}},
                                                  {"d/z", patternBytes(5, 3)}}));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  const std::string out = folder.file("out");
  std::filesystem::create_directory(fsPath(out));
  SilentProgress progress;
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat" : "folders kept");
    ExtractionOptions options;
    options.naming = flat ? OutputNaming::kFileTitle : OutputNaming::kFoldersKept;
    const ExtractionReport report = extractRows(*state, out, {0, 1, 2, 3}, options, progress);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(readBytes(out + "/" + lookAlike), patternBytes(3, 1));
    EXPECT_EQ(readBytes(out + "/x"), patternBytes(4, 2));
    const std::string inD = flat ? out : out + "/d";
    EXPECT_TRUE(std::filesystem::exists(fsPath(inD + "/" + tempPrefixFor("z") + "dead01")));
    EXPECT_EQ(readBytes(inD + "/z"), patternBytes(5, 3));
  }
}

// Where no file is made without a name (FAT, Windows), each output is written
// under a temporary name: another run's clean-up at that moment leaves it
// alone, and the output is written.
TEST(LeftoverTemporaries, AnExtractionsLiveTemporaryOutlastsAnotherRunsCleanUp) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({{"x", patternBytes(5, 1)}}));
  const std::string out = folder.file("out");
  std::filesystem::create_directory(fsPath(out));
  system::Folder outFolder;
  ASSERT_EQ(outFolder.open(out), 0);
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  std::vector<std::string> seenDuring;
  system::setFileCallHook([&](system::FileCall call) {
    if (call == system::FileCall::kCreateUnnamed || call == system::FileCall::kLink) {
      return EOPNOTSUPP;
    }
    if (call == system::FileCall::kRenameNoReplace) {
      // Just before the finished file is named: the other run cleans up.
      seenDuring = folderNames(out);
      removeLeftoverTemps(outFolder, "x");
    }
    return 0;
  });
  SilentProgress progress;
  const ExtractionReport report = extractAll(*state, out, progress);
  system::setFileCallHook({});
  ASSERT_EQ(seenDuring.size(), 1u);
  EXPECT_TRUE(seenDuring[0].starts_with(tempPrefixFor("x"))) << seenDuring[0];
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(folderNames(out), std::vector<std::string>{"x"});
  EXPECT_EQ(readBytes(out + "/x"), patternBytes(5, 1));
}

}  // namespace
}  // namespace lundrove::engine
