// extract -O and cat: the bytes of the entries chosen, in directory order,
// on standard output, and nothing on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

using engine::append;
using engine::compactArchive;
using engine::folderNames;
using engine::headerBytes;
using engine::patternBytes;
using engine::recordBytes;

std::string text(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class ToStdout : public testing::Test {
 protected:
  void SetUp() override {
    writeFile(pak_, compactArchive({{"z.cfg", textBytes("zz")},
                                    {"maps/a.bsp", big_},
                                    {"a.cfg", textBytes("aa")},
                                    {"maps/b.bsp", textBytes("bb")}}));
  }
  TempFolder root_;
  std::string pak_ = root_.file("a.pak");
  Bytes big_ = patternBytes(3 << 20, 7);  // more than one piece
};

TEST_F(ToStdout, WritesTheChosenEntriesInDirectoryOrderAndNoFile) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"extract", pak_, "-O", "a.cfg", "z.cfg"}, "zzaa"},  // row order, not operand order
      {{"extract", pak_, "--to-stdout", "*.cfg"}, "zzaa"},
      {{"cat", pak_, "a.cfg"}, "aa"},
      {{"cat", pak_, "maps", "--exclude", "a.bsp"}, "bb"},
      {{"extract", "-O", pak_}, "zz" + text(big_) + "aabb"},
      {{"cat", pak_, "maps/a.bsp"}, text(big_)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const RunResult r = runPak(c.args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == c.out) << r.out.size();
  }
  EXPECT_EQ(folderNames(root_.path()), std::vector<std::string>{"a.pak"});
}

TEST_F(ToStdout, WhatIsNotThereIsReportedAndTheRestWritten) {
  const RunResult r = runPak({"cat", pak_, "a.cfg", "nothing", "z.cfg"});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_EQ(r.out, "zzaa");
  EXPECT_EQ(r.err, "lundrove-pak: nothing: not found in the archive\n");
}

// A record that points past the end of the file gives nothing of what lies
// beyond; one cut short by the end gives what the file holds.
TEST_F(ToStdout, ADamagedEntryIsReportedNotInvented) {
  Bytes damaged = headerBytes(12, 3 * 64);
  const std::int32_t data = 12 + 3 * 64;
  append(damaged, recordBytes("ok", data, 2));
  append(damaged, recordBytes("far", 1 << 30, 10));
  append(damaged, recordBytes("negative", -5, 10));
  append(damaged, textBytes("ok"));
  writeFile(pak_, damaged);
  const RunResult r = runPak({"extract", "-O", pak_});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_EQ(r.out, "ok");
  EXPECT_NE(r.err.find("entry 'far' (record 2): not written: its data lie outside the archive"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("entry 'negative' (record 3): not written"), std::string::npos) << r.err;
  EXPECT_EQ(folderNames(root_.path()), std::vector<std::string>{"a.pak"});
}

}  // namespace
}  // namespace lundrove::cli
