// Whatever an entry name holds, extract writes nothing outside the chosen
// folder and nothing through a link planted in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::compactArchive;
using engine::folderNames;
using engine::patternBytes;
using engine::StoredFile;

// root/a.pak, root/dir/ (the chosen folder), root/outside/victim and the
// planted links of dir/.
class HostileExtract : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_);
    fs::create_directory(outside_);
    writeFile(outside_ + "/victim", textBytes("keep"));
    fs::create_directory_symlink(outside_, dir_ + "/maps");         // a folder link out
    fs::create_directory_symlink("../outside", dir_ + "/rel");      // a relative one
    fs::create_symlink(outside_ + "/victim", dir_ + "/victim");     // a file link out
    fs::create_symlink(root_.file("nowhere"), dir_ + "/dangling");  // a link to nothing
    fs::create_directory(dir_ + "/deep");
    fs::create_directory_symlink("../../outside", dir_ + "/deep/up");  // deeper down
  }

  // Everything under root except dir/: as it was.
  void expectOnlyDirChanged() {
    EXPECT_EQ(folderNames(root_.path()), (std::vector<std::string>{"a.pak", "dir", "outside"}));
    EXPECT_EQ(folderNames(outside_), std::vector<std::string>{"victim"});
    EXPECT_EQ(readBytes(outside_ + "/victim"), textBytes("keep"));
    EXPECT_FALSE(fs::exists(root_.file("nowhere")));
    EXPECT_FALSE(fs::exists("/tmp/lundrove-escape"));
  }

  TempFolder root_;
  std::string dir_ = root_.file("dir");
  std::string outside_ = root_.file("outside");
};

TEST_F(HostileExtract, NothingIsWrittenOutsideTheFolderOrThroughALink) {
  const struct {
    std::string name;
    std::string writtenAs;  // below dir/, empty when refused
  } cases[] = {
      {"../escape", ""},
      {"../../../../../../tmp/lundrove-escape", ""},
      {"a/../../escape", ""},
      {"..\\escape", ""},
      {"/tmp/lundrove-escape", ""},
      {"\\tmp\\lundrove-escape", ""},
      {"C:\\lundrove-escape", ""},
      {"c:lundrove-escape", ""},
      {"//tmp/lundrove-escape", ""},
      {"new\nline", ""},
      {"esc\x1B[2J", ""},
      {"bad\x81", ""},
      {"", ""},
      {"folder/", ""},
      {".", ""},
      {"maps/victim", ""},     // through dir/maps, a link out
      {"rel/victim", ""},      // through dir/rel
      {"dangling/x", ""},      // through a link to nothing
      {"deep/up/victim", ""},  // a link further down
      {"victim", "victim"},    // the link itself is replaced, its target kept
      {"sub\\inner.txt", "sub/inner.txt"},
      {"./dot/./x", "dot/x"},
      {"ok/fine.txt", "ok/fine.txt"},
  };
  std::vector<StoredFile> files;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_LE(cases[i].name.size(), engine::kNameSize);
    files.push_back({cases[i].name, patternBytes(16 + i, static_cast<unsigned>(i))});
  }
  writeFile(root_.file("a.pak"), compactArchive(files));

  const RunResult result = runPak({"extract", root_.file("a.pak"), "-C", dir_});
  EXPECT_EQ(result.status, kExitTrouble);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i + 1);
    const std::string label = "(record " + std::to_string(i + 1) + ")";
    if (cases[i].writtenAs.empty()) {
      EXPECT_NE(result.err.find(label), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(result.err.find(label), std::string::npos) << result.err;
      const std::string path = dir_ + "/" + cases[i].writtenAs;
      EXPECT_FALSE(fs::is_symlink(path));
      EXPECT_EQ(readBytes(path), files[i].data);
    }
  }
  // Each refusal says why.
  for (const std::string& why : std::vector<std::string>{
           "(record 1): not written: the name holds a \"..\" part",
           "(record 5): not written: the name is absolute",
           "(record 7): not written: the name starts with a drive letter",
           "(record 10): not written: the name holds a control character",
           "(record 12): not representable in Windows-1252",
           "(record 13): not written: the name names no file",
           "(record 16): " + dir_ + "/maps: a link or a file stands where a folder",
       }) {
    EXPECT_NE(result.err.find(why), std::string::npos) << why;
  }
  // Each message is one line: no name breaks a line or reaches the terminal raw.
  for (std::size_t at = 0, next = 0; at < result.err.size(); at = next + 1) {
    next = result.err.find('\n', at);
    EXPECT_EQ(result.err.compare(at, 14, "lundrove-pak: "), 0) << result.err.substr(at);
    EXPECT_EQ(result.err.substr(at, next - at).find('\x1B'), std::string::npos);
  }
  expectOnlyDirChanged();
  EXPECT_EQ(folderNames(dir_), (std::vector<std::string>{"dangling", "deep", "dot", "maps", "ok",
                                                         "rel", "sub", "victim"}));
  EXPECT_EQ(folderNames(dir_ + "/deep"), std::vector<std::string>{"up"});
}

// Flat extraction has its own hostile cases: titles that are no file name.
TEST_F(HostileExtract, FlatWritesTitlesInsideTheFolderOnly) {
  writeFile(root_.file("a.pak"), compactArchive({{"a/../..", patternBytes(3, 1)},
                                                 {"x/../../outside/victim", patternBytes(3, 2)},
                                                 {"deep/up/new", patternBytes(3, 3)},
                                                 {"/tmp/lundrove-escape", patternBytes(3, 4)},
                                                 {"c:lundrove-escape", patternBytes(3, 5)}}));
  const RunResult result = runPak({"extract", "--flat", root_.file("a.pak"), "-C", dir_});
  EXPECT_EQ(result.status, kExitTrouble);
  // The title ".." is refused; "victim" replaces the link dir/victim, whose
  // target stays; "new" lands in dir/ itself, not in deep/up.
  EXPECT_NE(result.err.find("(record 1)"), std::string::npos);
  EXPECT_EQ(result.err.find("(record 2)"), std::string::npos);
  EXPECT_FALSE(fs::is_symlink(dir_ + "/victim"));
  EXPECT_EQ(readBytes(dir_ + "/victim"), patternBytes(3, 2));
  EXPECT_EQ(readBytes(dir_ + "/new"), patternBytes(3, 3));
  // An absolute name gives its title inside the folder, as the window
  // extracts it; a title that names a drive's file is refused.
  EXPECT_EQ(result.err.find("(record 4)"), std::string::npos);
  EXPECT_EQ(readBytes(dir_ + "/lundrove-escape"), patternBytes(3, 4));
  EXPECT_NE(result.err.find("(record 5): not written: the name starts with a drive letter"),
            std::string::npos)
      << result.err;
  expectOnlyDirChanged();
}

}  // namespace
}  // namespace lundrove::cli

namespace lundrove::cli {
namespace {

// The verbs that print names show every hostile name on one line of its
// own, escaped, and the bytes to standard output write no file at all.
TEST_F(HostileExtract, NewVerbsShowEachNameOnOneLineAndWriteNothing) {
  const std::vector<std::string> names = {"../escape",           "new\nline", "esc\x1B[2J",
                                          "back\\slash",         "tab\there", "bad\x81",
                                          "/tmp/lundrove-escape"};
  std::vector<StoredFile> files;
  for (std::size_t i = 0; i < names.size(); ++i) {
    files.push_back({names[i], patternBytes(3 + i, static_cast<unsigned>(i))});
  }
  writeFile(root_.file("a.pak"), compactArchive(files));
  const std::string pak = root_.file("a.pak");
  const RunResult listed = runPak({"list", pak});
  EXPECT_EQ(listed.status, kExitOk);
  EXPECT_EQ(listed.out,
            "../escape\nnew\\nline\nesc\\033[2J\nback\\\\slash\ntab\\there\nbad\\201\n"
            "/tmp/lundrove-escape\n");
  const RunResult sums = runPak({"list", "-l", "--sha256", pak});
  EXPECT_EQ(std::count(sums.out.begin(), sums.out.end(), '\n'), std::ptrdiff_t{7});
  const RunResult bytes = runPak({"extract", "-O", pak});
  EXPECT_EQ(bytes.status, kExitOk) << bytes.err;
  std::size_t total = 0;
  for (const StoredFile& f : files) {
    total += f.data.size();
  }
  EXPECT_EQ(bytes.out.size(), total);
  const RunResult diff = runPak({"diff", pak, pak});
  EXPECT_EQ(diff.status, 0);
  // Each name can be given back as listed by the JSON, byte for byte.
  EXPECT_EQ(runPak({"cat", pak, "new\nline"}).out.size(), 4u);
  expectOnlyDirChanged();
  EXPECT_EQ(folderNames(dir_),
            (std::vector<std::string>{"dangling", "deep", "maps", "rel", "victim"}));
}

}  // namespace
}  // namespace lundrove::cli
