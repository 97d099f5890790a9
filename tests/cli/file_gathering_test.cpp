#include "cli/file_gathering.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/working_folder.h"
#include "system/file.h"
#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

// Each file found comes with its path as found, for messages, and the same
// path from the root, which the engine takes as it is instead of asking the
// system for the current folder once for every file.
TEST(FileGathering, EveryFileComesWithItsPathFromTheRoot) {
  TempFolder root;
  writeTree(root.path(), {{"a.txt", textBytes("a")}, {"sub/b.txt", textBytes("b")}});
  WorkingFolder folder;
  ASSERT_EQ(folder.enter(root.path()), "");
  std::ostringstream out;
  std::ostringstream err;
  Console console{out, err};

  const std::optional<std::vector<FileToStore>> files =
      gatherFiles(console, {"."}, std::nullopt, "x.pak");

  ASSERT_TRUE(files.has_value()) << err.str();
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].source, "a.txt");
  EXPECT_EQ((*files)[1].source, "sub/b.txt");
  for (const FileToStore& file : *files) {
    std::string absolute;
    ASSERT_EQ(system::absolutePath(file.source, absolute), 0);
    EXPECT_EQ(file.absoluteSource, absolute) << file.source;
  }
}

}  // namespace
}  // namespace lundrove::cli
