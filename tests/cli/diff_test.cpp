// diff: entries only in one archive, or in both with other bytes, one line
// each in name order; 0 the same, 1 they differ, 2 trouble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/names.h"
#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

using engine::append;
using engine::compactArchive;
using engine::directoryAtEndArchive;
using engine::headerBytes;
using engine::patternBytes;
using engine::recordBytes;
using engine::StoredFile;

// gtest builds a fresh fixture for each test, so no archive written by one test is seen by
// another.
class Diff : public testing::Test {
 protected:
  // Must stay declared before a_ and b_: members are initialized in declaration order, and both
  // paths are made by calling root_.file().
  TempFolder root_;
  std::string a_ = root_.file("a.pak");
  std::string b_ = root_.file("b.pak");
};

TEST_F(Diff, EachDifferenceHasItsLine) {
  // 3 MiB that differ in the last byte alone, so a comparison that stops early would call them the
  // same. This needs the pattern's own last byte to be other than zero.
  const Bytes big = patternBytes(3 << 20, 2);
  Bytes bigChangedAtEnd = big;
  bigChangedAtEnd.back() = std::byte{0};
  const std::string abcHash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const std::string abdHash = "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9";
  const struct {
    const char* what;
    // A list rather than a map, so one name can be stored twice: with "d" twice in A and once in
    // B, the surplus one is expected as a single "only in A" line.
    std::vector<StoredFile> a;
    std::vector<StoredFile> b;
    // "A" and "B" stand for the archives' paths, filled in below. Empty with status 1 means that
    // only the start of the output is compared.
    std::string out;
    int status;
  } cases[] = {
      {"same", {{"x", big}, {"y", {}}}, {{"x", big}, {"y", {}}}, "", 0},
      {"only in one",
       {{"x", textBytes("1")}, {"a", textBytes("2")}},
       {{"x", textBytes("1")}, {"z", textBytes("3")}},
       "only in A: a\nonly in B: z\n",
       1},
      {"sizes",
       {{"x", textBytes("12")}},
       {{"x", textBytes("123")}},
       "differ: x (size 2 and 3)\n",
       1},
      {"bytes",
       {{"k", textBytes("abc")}},
       {{"k", textBytes("abd")}},
       "differ: k (sha256 " + abcHash + " and " + abdHash + ")\n",
       1},
      {"last byte of a long entry", {{"x", big}}, {{"x", bigChangedAtEnd}}, "", 1},
      {"a name twice",
       {{"d", textBytes("1")}, {"d", textBytes("2")}},
       {{"d", textBytes("1")}},
       "only in A: d\n",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(a_, compactArchive(c.a));
    writeFile(b_, directoryAtEndArchive(c.b));  // another layout, the same entries
    const RunResult r = runPak({"diff", a_, b_});
    EXPECT_EQ(r.status, c.status) << r.err;
    // Differences are results, not messages: standard error stays empty even when the status is 1.
    EXPECT_EQ(r.err, "");
    std::string expected = c.out;
    // The temporary paths are known only at run time. Each search starts again from the front, so
    // the loop ends only if the inserted path does not itself begin with "A" or "B".
    for (const auto& [from, to] :
         {std::pair{"only in A", "only in " + a_}, std::pair{"only in B", "only in " + b_}}) {
      for (std::size_t at = expected.find(from); at != std::string::npos;
           at = expected.find(from)) {
        expected.replace(at, std::string(from).size(), to);
      }
    }
    // "same" must print nothing at all, while the long entry's line is checked only up to its
    // first hash.
    if (!c.out.empty() || c.status == 0) {
      EXPECT_EQ(r.out, expected);
    } else {
      EXPECT_EQ(r.out.rfind("differ: x (sha256 ", 0), 0u) << r.out;
    }
  }
}

TEST_F(Diff, JsonSaysTheSame) {
  writeFile(a_, compactArchive({{"a", textBytes("1")}, {"k", textBytes("abc")}}));
  writeFile(b_, compactArchive({{"k", textBytes("abd")}, {"z\t", textBytes("3")}}));
  const RunResult r = runPak({"diff", "--json", a_, b_});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.out,
      "{\"a\": " + jsonText(a_) + ", \"b\": " + jsonText(b_) +
          ", \"same\": false,\n"
          "  \"only_in_a\": [\n    \"a\"\n  ],\n"
          "  \"only_in_b\": [\n    \"z\\u0009\"\n  ],\n"
          "  \"differ\": [\n    {\"name\": \"k\", \"size_a\": 3, \"size_b\": 3, "
          "\"sha256_a\": \"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\", "
          "\"sha256_b\": \"a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9\"}\n"
          "  ]}\n");
  const RunResult same = runPak({"diff", "--json", a_, a_});
  EXPECT_EQ(same.status, 0);
  EXPECT_NE(same.out.find("\"same\": true"), std::string::npos);
}

TEST_F(Diff, TroubleIsTwo) {
  writeFile(a_, compactArchive({{"x", textBytes("1")}}));
  Bytes damaged = headerBytes(12, 2 * 64);
  // Position 1048576 lies far outside this 141-byte file, while "y" at 140 fits exactly, hence "1
  // record(s)" in the message. The archives also differ, yet trouble outranks the 1 for a
  // difference.
  append(damaged, recordBytes("x", 1 << 20, 1));
  append(damaged, recordBytes("y", 12 + 128, 1));
  append(damaged, textBytes("y"));
  writeFile(b_, damaged);
  writeFile(root_.file("plain.txt"), textBytes("not an archive"));
  // The unusable file comes first in one row and second in the others, so both operands are
  // covered.
  const struct {
    std::vector<std::string> args;
    const char* inErr;
  } cases[] = {
      {{"diff", a_, b_}, "b.pak: damaged: 1 record(s) point outside the file"},
      {{"diff", a_, root_.file("absent.pak")}, "absent.pak: cannot open: No such file"},
      {{"diff", root_.file("plain.txt"), a_}, "not a PAK archive"},
      {{"diff", a_, root_.path()}, "cannot open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[2]);
    const RunResult r = runPak(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
  }
  EXPECT_EQ(runPak({"diff", a_}).status, kExitUsage);
}

}  // namespace
}  // namespace lundrove::cli
