// A tree packed and unpacked again comes back byte for byte; the archive
// holds exactly what an independent writer makes of the same files, and the
// same tree always gives the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::compactArchive;
using engine::patternBytes;
using engine::StoredFile;

const std::map<std::string, Bytes> kTree = {
    {"maps/start.bsp", patternBytes(3000, 1)},
    {"maps/e1/m1.bsp", patternBytes(70000, 2)},
    {"sound/a.wav", patternBytes(17, 3)},
    {"sound/empty.wav", {}},
    {"gfx/caf\xC3\xA9.lmp", patternBytes(5, 4)},
    {"README", textBytes("top\n")},
#ifndef _WIN32
    // Windows folders ignore case: there "Maps" is the folder "maps".
    {"Maps/upper", patternBytes(9, 5)},
#endif
};

// The names of kTree as stored: Windows-1252, sorted byte for byte.
std::vector<StoredFile> storedTree() {
  std::vector<StoredFile> files;
  for (const auto& [path, bytes] : kTree) {
    std::string name = path;
    if (const std::size_t at = name.find("\xC3\xA9"); at != std::string::npos) {
      name.replace(at, 2, "\xE9");
    }
    files.push_back({name, bytes});
  }
  std::sort(files.begin(), files.end(),
            [](const StoredFile& a, const StoredFile& b) { return a.name < b.name; });
  return files;
}

class RoundTrip : public testing::Test {
 protected:
  void SetUp() override {
    writeTree(tree_, kTree);
    fs::create_directory(out_);
  }
  TempFolder root_;
  std::string tree_ = root_.file("tree");
  std::string out_ = root_.file("out");
  std::string pak_ = root_.file("a.pak");
};

TEST_F(RoundTrip, CreateThenExtractGivesBackTheTree) {
  ASSERT_EQ(runPak({"create", pak_, "-C", tree_, "."}).status, kExitOk);
  EXPECT_EQ(readBytes(pak_), compactArchive(storedTree()));

  const RunResult extracted = runPak({"extract", pak_, "-C", out_});
  EXPECT_EQ(extracted.status, kExitOk) << extracted.err;
  EXPECT_EQ(extracted.err, "");
  EXPECT_EQ(treeContents(out_), kTree);
}

TEST_F(RoundTrip, ListPrintsWhatAnIndependentWriterStored) {
  const std::vector<StoredFile> files = storedTree();
  writeFile(pak_, compactArchive(files));
  const RunResult listed = runPak({"list", pak_});
  EXPECT_EQ(listed.status, kExitOk);
  std::string expected;
  for (const StoredFile& f : files) {
    expected += (f.name == "gfx/caf\xE9.lmp" ? std::string("gfx/caf\xC3\xA9.lmp") : f.name) + "\n";
  }
  EXPECT_EQ(listed.out, expected);

  // Directory at the end, as other tools write it; --long in aligned columns.
  writeFile(pak_, engine::directoryAtEndArchive(
                      {{"a", patternBytes(5)}, {"maps/b", patternBytes(70000)}, {"c", {}}}));
  EXPECT_EQ(runPak({"list", "--long", pak_}).out,
            "    5     12  a\n"
            "70000     17  maps/b\n"
            "    0  70017  c\n");
}

TEST_F(RoundTrip, TheSameTreeGivesTheSameBytes) {
  ASSERT_EQ(runPak({"create", pak_, "-C", tree_, "."}).status, kExitOk);
  const Bytes first = readBytes(pak_);
  // Other operands in another order, the same files: the same archive.
  const std::string second = root_.file("b.pak");
  std::vector<std::string> args = {"create", second,   "-C",   tree_,
                                   "sound",  "README", "maps", "./gfx"};
  if (fs::exists(fsPath(tree_ + "/Maps/upper"))) {
    args.push_back("Maps/");
  }
  args.push_back("maps/start.bsp");
  ASSERT_EQ(runPak(args).status, kExitOk);
  EXPECT_EQ(readBytes(second), first);
  // A tree copied elsewhere (new inodes, new times) gives the same bytes.
  fs::copy(fsPath(tree_), fsPath(root_.file("copy")), fs::copy_options::recursive);
  const std::string third = root_.file("c.pak");
  const fs::path cwd = fs::current_path();
  fs::current_path(fsPath(root_.file("copy")));
  const RunResult fromInside = runPak({"create", third, "."});
  fs::current_path(cwd);
  ASSERT_EQ(fromInside.status, kExitOk) << fromInside.err;
  EXPECT_EQ(readBytes(third), first);
}

TEST_F(RoundTrip, AddReplacesAndDeleteRemovesThroughACompleteNewArchive) {
  ASSERT_EQ(runPak({"create", pak_, "-C", tree_, "maps"}).status, kExitOk);
  writeFile(tree_ + "/maps/start.bsp", textBytes("newer"));
  ASSERT_EQ(runPak({"add", pak_, "-C", tree_, "maps/start.bsp", "README"}).status, kExitOk);
  EXPECT_EQ(runPak({"list", pak_}).out, "maps/e1/m1.bsp\nREADME\nmaps/start.bsp\n");

  ASSERT_EQ(runPak({"extract", pak_, "-C", out_, "maps/start.bsp"}).status, kExitOk);
  EXPECT_EQ(readBytes(out_ + "/maps/start.bsp"), textBytes("newer"));

  ASSERT_EQ(runPak({"delete", pak_, "maps"}).status, kExitOk);
  EXPECT_EQ(runPak({"list", pak_}).out, "README\n");
  // An operand that selects nothing: reported, and nothing changes.
  const Bytes before = readBytes(pak_);
  const RunResult missing = runPak({"delete", pak_, "README", "nothing*"});
  EXPECT_EQ(missing.status, kExitTrouble);
  EXPECT_NE(missing.err.find("nothing*: not found in the archive"), std::string::npos);
  EXPECT_EQ(readBytes(pak_), before);
  EXPECT_EQ(engine::folderNames(root_.path()), (std::vector<std::string>{"a.pak", "out", "tree"}));
}

// The archive being written is never stored in itself.
TEST_F(RoundTrip, TheArchiveInsideTheTreeIsLeftOut) {
  const std::string inside = tree_ + "/self.pak";
  ASSERT_EQ(runPak({"create", inside, "-C", tree_, "."}).status, kExitOk);
  const RunResult again = runPak({"create", inside, "-C", tree_, "."});
  EXPECT_EQ(again.status, kExitOk);
  EXPECT_NE(again.err.find("self.pak: is the archive itself; not stored"), std::string::npos);
  EXPECT_EQ(readBytes(inside), compactArchive(storedTree()));
}

}  // namespace
}  // namespace lundrove::cli
