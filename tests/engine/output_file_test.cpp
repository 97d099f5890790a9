/*
 * Checks how an output file gets its name: the bytes are written first, and the name in the folder
 * changes only when commitNew() or commitReplacing() is called. The tests run once per naming mode
 * and expect the same folder contents in both. prepare() takes an output to the point just before
 * the commit; a test then commits or discards it and lists the folder, which would also show a
 * temporary name left over.
 */
#include "engine/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/copy_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Naming = OutputFile::Naming;

const std::vector<std::byte> kBytes = patternBytes(100, 4);

class OutputFileTest : public ::testing::TestWithParam<Naming> {
 protected:
  // Writes kBytes into a new output for `name`; the name itself is untouched.
  void prepare(OutputFile& out, const std::string& name) {
    ASSERT_EQ(open.open(folder.path()), 0);
    ASSERT_EQ(out.create(open, name, GetParam()), 0);
    ASSERT_EQ(out.file().writeAll(kBytes), 0);
  }
  TempFolder folder;
  // Lives in the fixture, so the folder handle outlasts the OutputFile that a test body creates in
  // it.
  system::Folder open;
};

TEST_P(OutputFileTest, TheNameAppearsOnlyAtCommitAndHoldsEveryByte) {
  OutputFile out;
  prepare(out, "a.bin");
  EXPECT_FALSE(fs::exists(folder.file("a.bin")));
  ASSERT_EQ(out.commitNew(), 0);
  EXPECT_EQ(readBytes(folder.file("a.bin")), kBytes);
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"a.bin"});
}

TEST_P(OutputFileTest, CommitNeverReplacesButCommitReplacingDoes) {
  writeFile(folder.file("a.bin"), patternBytes(3, 9));
  OutputFile out;
  prepare(out, "a.bin");
  // EEXIST does not use up the output: its 100 bytes are still there for commitReplacing() below
  // to put under the same name.
  EXPECT_EQ(out.commitNew(), EEXIST);
  EXPECT_EQ(readBytes(folder.file("a.bin")), patternBytes(3, 9));
  ASSERT_EQ(out.commitReplacing(), 0);
  EXPECT_EQ(readBytes(folder.file("a.bin")), kBytes);
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"a.bin"});
}

TEST_P(OutputFileTest, ALinkAtTheOutputIsReplacedNotFollowed) {
  LUNDROVE_POSIX_ONLY(kNeedsSymlinks);
  writeFile(folder.file("target"), patternBytes(3, 9));
  fs::create_symlink(folder.file("target"), folder.file("a.bin"));
  OutputFile out;
  prepare(out, "a.bin");
  // The link itself makes the name taken, wherever it points.
  EXPECT_EQ(out.commitNew(), EEXIST);
  ASSERT_EQ(out.commitReplacing(), 0);
  EXPECT_FALSE(fs::is_symlink(folder.file("a.bin")));
  EXPECT_EQ(readBytes(folder.file("a.bin")), kBytes);
  EXPECT_EQ(readBytes(folder.file("target")), patternBytes(3, 9));
}

TEST_P(OutputFileTest, DiscardAndAFailedReplaceLeaveNothingBehind) {
  {
    // The inner scope ends the output's life before the listing, so its destructor is covered as
    // well as discard().
    OutputFile out;
    prepare(out, "a.bin");
    out.discard();
  }
  EXPECT_TRUE(folderNames(folder.path()).empty());

  fs::create_directory(folder.file("dir"));
  OutputFile out;
  prepare(out, "dir");
  EXPECT_EQ(out.commitNew(), EEXIST);
  EXPECT_NE(out.commitReplacing(), 0);  // a folder is never replaced
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"dir"});
}

INSTANTIATE_TEST_SUITE_P(BothNamings, OutputFileTest,
                         ::testing::Values(Naming::kUnnamedWhereSupported, Naming::kTemporaryName),
                         [](const ::testing::TestParamInfo<Naming>& param) {
                           return param.param == Naming::kTemporaryName ? "TemporaryName"
                                                                        : "Unnamed";
                         });

}  // namespace
}  // namespace lundrove::engine
