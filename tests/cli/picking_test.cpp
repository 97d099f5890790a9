// Which entries and files a run takes: operands of list, --exclude, and the
// names of -T from a file or standard input, one a line or NUL-separated.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/name_lists.h"
#include "cli/names.h"
#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::compactArchive;
using engine::patternBytes;

// Runs the program with `input` on its standard input.
RunResult runWithInput(const std::vector<std::string>& args, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  Console console{out, err, false};
  // The console keeps a pointer to `in` and references to the two output streams, so all three
  // must outlive the run.
  console.in = &in;
  RunResult result;
  result.status = run(args, console);
  result.out = out.str();
  result.err = err.str();
  return result;
}

class Picking : public testing::Test {
 protected:
  void SetUp() override {
    // The last two names belong together: read as a pattern, "odd[1]*.txt" matches "odd1x.txt" and
    // not the entry spelled that way. This shows whether a name was taken literally.
    writeFile(pak_, compactArchive({{"maps/a.bsp", patternBytes(1)},
                                    {"maps/e1/b.bsp", patternBytes(1)},
                                    {"maps/a.tmp", patternBytes(1)},
                                    {"cache/x", patternBytes(1)},
                                    {"sub/cache/y", patternBytes(1)},
                                    {"odd[1]*.txt", patternBytes(1)},
                                    {"odd1x.txt", patternBytes(1)}}));
  }
  TempFolder root_;
  std::string pak_ = root_.file("a.pak");
};

TEST_F(Picking, ListTakesNamesAndPatterns) {
  const struct {
    std::vector<std::string> operands;
    std::string out;
    int status;
  } cases[] = {
      {{"maps/*.*"}, "maps/a.bsp\nmaps/a.tmp\n", kExitOk},
      {{"maps/*"}, "maps/a.bsp\nmaps/e1/b.bsp\nmaps/a.tmp\n", kExitOk},
      {{"maps"}, "maps/a.bsp\nmaps/e1/b.bsp\nmaps/a.tmp\n", kExitOk},
      {{"cache", "*/cache"}, "cache/x\nsub/cache/y\n", kExitOk},
      {{"nothing*"}, "", kExitTrouble},
      {{"maps/a.bsp", "nothing"}, "maps/a.bsp\n", kExitTrouble},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operands.front());
    std::vector<std::string> args = {"list", pak_};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    const RunResult r = runPak(args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    // Standard error must be empty exactly when the run succeeds, so an unmatched operand has to
    // be reported.
    EXPECT_EQ(r.err.empty(), c.status == kExitOk) << r.err;
  }
  const RunResult json = runPak({"list", "--json", pak_, "cache"});
  EXPECT_NE(json.out.find("\"cache/x\""), std::string::npos);
  EXPECT_EQ(json.out.find("maps/"), std::string::npos);
}

TEST_F(Picking, ExcludeLeavesOutWhatItSelectsAtAnyDepth) {
  // An exclusion may match at any level: "e1" drops maps/e1/b.bsp, though as an operand it would
  // select nothing. Excluding all that "maps" picked is still a success with no output.
  const struct {
    std::vector<std::string> excludes;
    std::string out;
  } cases[] = {
      {{"*.tmp"}, "maps/a.bsp\nmaps/e1/b.bsp\n"},
      {{"e1"}, "maps/a.bsp\nmaps/a.tmp\n"},
      {{"maps/*.bsp", "*.tmp"}, "maps/e1/b.bsp\n"},
      {{"maps"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.excludes.front());
    const std::string out = root_.file("out");
    // Each case starts with an empty folder, or files from the case before would show up in
    // `written`.
    fs::remove_all(fsPath(out));
    fs::create_directory(fsPath(out));
    std::vector<std::string> args = {"extract", "-v", pak_, "-C", out, "maps"};
    for (const std::string& e : c.excludes) {
      args.push_back("--exclude=" + e);
    }
    const RunResult r = runPak(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, c.out);
    // What was written is what -v names.
    std::vector<std::string> named;
    std::istringstream lines(c.out);
    for (std::string line; std::getline(lines, line);) {
      named.push_back(line);
    }
    // treeContents gives its paths sorted, so sorting here keeps the comparison free of the order
    // in which -v prints.
    std::sort(named.begin(), named.end());
    std::vector<std::string> written;
    for (const auto& entry : treeContents(out)) {
      written.push_back(entry.first);
    }
    EXPECT_EQ(written, named);
  }
  EXPECT_TRUE(excludes("cache", "sub/cache/y"));
  // A folder name has to match whole, so "cache" does not cover "cached".
  EXPECT_FALSE(excludes("cache", "cached/y"));
  EXPECT_FALSE(excludes("*.tmp", "a.tmp.keep"));
}

TEST_F(Picking, NamesFromAListAreTakenAsTheyAre) {
  // The second input shows that a carriage return before the line end is dropped, blank lines are
  // skipped and a last line needs no line end. The NUL-separated one needs its explicit length, or
  // the string would stop at the first NUL. Its 20 bytes are 19 written ones and the literal's own
  // terminator, so it ends in an empty name, which is skipped too.
  const struct {
    std::string input;
    bool nul;
    std::string out;
    int status;
  } cases[] = {
      {"maps/a.bsp\ncache/x\n", false, "maps/a.bsp\ncache/x\n", kExitOk},
      {"maps/a.bsp\r\n\r\n\ncache/x", false, "maps/a.bsp\ncache/x\n", kExitOk},
      {std::string("maps/a.bsp\0cache/x\0", 20), true, "maps/a.bsp\ncache/x\n", kExitOk},
      // Pattern characters are the name's own: only the entry of that name.
      {"odd[1]*.txt\n", false, "odd[1]*.txt\n", kExitOk},
      {"odd*\n", false, "", kExitTrouble},
      // An empty list picks nothing, never everything.
      {"", false, "", kExitOk},
      {"\n\n", false, "", kExitOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::vector<std::string> args = {"extract", "-O", pak_, "-T", "-"};
    if (c.nul) {
      args.push_back("--null");
    }
    const RunResult r = runWithInput(args, c.input);
    EXPECT_EQ(r.status, c.status) << r.err;
    // Each entry is one byte: the count of bytes is the count of entries.
    std::size_t expected = 0;
    // `out` lists the expected names one a line, so its line ends give the number of entries and
    // thereby of bytes.
    for (const char ch : c.out) {
      expected += ch == '\n' ? 1 : 0;
    }
    EXPECT_EQ(r.out.size(), expected);
  }
  // From a file, with operands beside.
  const std::string list = root_.file("names.txt");
  writeFile(list, textBytes("cache/x\n"));
  const std::string out = root_.file("out");
  fs::create_directory(fsPath(out));
  // Names from the list add to the operands. "maps/e1" is an operand and may select a folder's
  // contents, while "cache/x" is the exact name of an entry.
  const RunResult r = runPak({"extract", "-v", pak_, "-C", out, "--files-from", list, "maps/e1"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, "maps/e1/b.bsp\ncache/x\n");
  const RunResult missing = runPak({"extract", pak_, "-T", root_.file("absent.txt")});
  EXPECT_EQ(missing.status, kExitTrouble);
  EXPECT_NE(missing.err.find("absent.txt: cannot open: No such file or directory"),
            std::string::npos)
      << missing.err;
}

TEST_F(Picking, CreateAndAddTakePathsFromAListAndLeaveOutExcluded) {
  writeTree(root_.file("tree"), {{"keep/a.txt", textBytes("a")},
                                 {"keep/b.tmp", textBytes("b")},
                                 {".git/config", textBytes("c")},
                                 {"list name.txt", textBytes("d")}});
  const std::string made = root_.file("made.pak");
  // A folder named in the list brings in its files, and exclusions apply to the list as well:
  // ".git" is named there and still left out. The length 25 again counts the literal's terminator.
  const RunResult r = runWithInput({"create", made, "-C", root_.file("tree"), "-T", "-", "--null",
                                    "--exclude", "*.tmp", "--exclude", ".git"},
                                   std::string("keep\0.git\0list name.txt\0", 25));
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(runPak({"list", made}).out, "keep/a.txt\nlist name.txt\n");
  // A folder left out is not read: one that cannot be read is no failure.
  const RunResult added =
      runPak({"add", made, "-C", root_.file("tree"), "-v", "keep", "--excl", "keep/*.txt"});
  EXPECT_EQ(added.status, kExitOk) << added.err;
  // Only "keep/b.tmp" is named, because the pattern removes "keep/a.txt" from this run even though
  // the archive already holds it.
  EXPECT_EQ(added.out, "keep/b.tmp\n");
}

TEST(NameLists, SplitOnLineEndsOrNuls) {
  EXPECT_EQ(splitNameList("a\nb c\r\n\nd", false), (std::vector<std::string>{"a", "b c", "d"}));
  // With NULs as separators a line end is part of the name, so "a\nb" stays one name.
  EXPECT_EQ(splitNameList(std::string("a\nb\0c\0", 6), true),
            (std::vector<std::string>{"a\nb", "c"}));
  EXPECT_EQ(splitNameList("", false), std::vector<std::string>{});
}

}  // namespace
}  // namespace lundrove::cli
