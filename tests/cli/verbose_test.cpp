// -v: one line per entry done, on standard output, each name as list shows
// it; and add to an archive that is not there yet makes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::compactArchive;
using engine::patternBytes;

class Verbose : public testing::Test {
 protected:
  void SetUp() override {
    writeTree(tree_, {{"maps/a.bsp", patternBytes(4)}, {"b.txt", patternBytes(2)}});
    fs::create_directory(fsPath(out_));
  }
  TempFolder root_;
  std::string tree_ = root_.file("tree");
  std::string out_ = root_.file("out");
  std::string pak_ = root_.file("a.pak");
};

TEST_F(Verbose, EachVerbNamesTheEntriesItDid) {
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } steps[] = {
      {{"create", "-v", pak_, "-C", tree_, "."}, "b.txt\nmaps/a.bsp\n", ""},
      {{"add", "--verbose", pak_, "-C", tree_, "maps"}, "maps/a.bsp\n", ""},
      {{"extract", "-vC", out_, pak_}, "b.txt\nmaps/a.bsp\n", ""},
      // Changed in place, the archive would be mostly gaps.
      {{"delete", "-v", pak_, "maps"},
       "maps/a.bsp\n",
       "lundrove-pak: " + pak_ + ": rewritten whole, as more than half of it would be gaps\n"},
      {{"list", pak_}, "b.txt\n", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.args[0]);
    const RunResult r = runPak(step.args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, step.out);
    EXPECT_EQ(r.err, step.err);
  }
  // Without -v they say nothing.
  EXPECT_EQ(runPak({"extract", pak_, "-C", out_}).out, "");
}

TEST_F(Verbose, ExtractNamesOnlyWhatItWrote) {
  ASSERT_EQ(runPak({"create", pak_, "-C", tree_, "."}).status, kExitOk);
  writeFile(out_ + "/b.txt", textBytes("old"));
  const RunResult r = runPak({"extract", "-vk", pak_, "-C", out_});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_EQ(r.out, "maps/a.bsp\n");
  EXPECT_EQ(readBytes(out_ + "/b.txt"), textBytes("old"));
}

TEST_F(Verbose, AddMakesAMissingArchive) {
  const RunResult quiet = runPak({"add", pak_, "-C", tree_, "b.txt"});
  EXPECT_EQ(quiet.status, kExitOk) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(runPak({"list", pak_}).out, "b.txt\n");
  const std::string other = root_.file("other.pak");
  const RunResult told = runPak({"add", "-v", other, "-C", tree_, "maps"});
  EXPECT_EQ(told.status, kExitOk) << told.err;
  EXPECT_EQ(told.out, "maps/a.bsp\n");
  EXPECT_EQ(told.err, "lundrove-pak: " + other + ": no such archive; making a new one\n");
  // Anything else that is not an archive stays a failure, and stays as it was.
  writeFile(root_.file("plain.txt"), textBytes("not an archive"));
  const RunResult refused = runPak({"add", root_.file("plain.txt"), "-C", tree_, "b.txt"});
  EXPECT_EQ(refused.status, kExitTrouble);
  EXPECT_EQ(readBytes(root_.file("plain.txt")), textBytes("not an archive"));
  EXPECT_EQ(runPak({"add", root_.file("absent/x.pak"), "-C", tree_, "b.txt"}).status, kExitTrouble);
}

}  // namespace
}  // namespace lundrove::cli
