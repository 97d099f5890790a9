// A path that cannot be stored is refused with a message naming it, and
// nothing is written: no new archive, an old one byte for byte as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;

// Each bad operand is tried with three commands against one tree, and after every run the old
// archive must still equal the bytes read at the start. The cases share that archive, so a run
// that altered it would make the later ones fail as well.
TEST(StoreRefusals, NothingIsWrittenWhenOnePathCannotBeStored) {
  TempFolder root;
  const std::string tree = root.file("tree");
  writeTree(tree, {{"good.txt", textBytes("good")}});
  // Made while the tree holds nothing but good.txt, so this create succeeds and gives the bytes to
  // compare with.
  const std::string old = root.file("old.pak");
  ASSERT_EQ(runPak({"create", old, "-C", tree, "good.txt"}).status, kExitOk);
  const Bytes oldBytes = readBytes(old);

  const struct {
    const char* label;
    std::string operand;    // below tree/
    std::string inMessage;  // part of the refusal
  } cases[] = {
      {"a name of 56 bytes", "d/" + std::string(54, 'n'), "longer than 55 bytes"},
      {"not in Windows-1252", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "not representable"},
      {"a backslash", "back\\slash", "backslash"},
      {"a control character", "tab\there", "control character"},
      {"absolute", "/etc/hostname", "absolute"},
      {"holding ..", "d/../good.txt", "\"..\""},
      {"a link to a folder", "linked", "link to a folder"},
      {"a pipe", "pipe", "neither a file nor a folder"},
      {"missing", "missing.txt", "No such file"},
  };
  // The absolute, ".." and missing cases need no file of their own. Writing the long name also
  // makes the folder d, which the link below points to.
  writeTree(tree, {{"d/" + std::string(54, 'n'), textBytes("x")},
                   {"\xE6\x97\xA5\xE6\x9C\xAC.txt", textBytes("x")},
                   {"back\\slash", textBytes("x")},
                   {"tab\there", textBytes("x")}});
  fs::create_directory_symlink(tree + "/d", tree + "/linked");
  // Opening a pipe for reading normally waits for a writer, and none ever comes here; a program
  // that opened it that way before looking at its type would hang this test.
  ASSERT_EQ(::mkfifo((tree + "/pipe").c_str(), 0600), 0);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string fresh = root.file("new.pak");
    // A new archive, an old one replaced and an old one added to. The good file stands before the
    // bad operand in one create and after it in the other, so the outcome cannot hang on their
    // order.
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"create", fresh, "-C", tree, "good.txt", c.operand},
             std::vector<std::string>{"create", old, "-C", tree, c.operand, "good.txt"},
             std::vector<std::string>{"add", old, "-C", tree, c.operand},
         }) {
      const RunResult r = runPak(args);
      EXPECT_EQ(r.status, kExitTrouble);
      EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(fresh));
      EXPECT_EQ(readBytes(old), oldBytes);
    }
  }
  // The whole tree names every refused path at once.
  const RunResult all = runPak({"create", root.file("all.pak"), "-C", tree, "."});
  EXPECT_EQ(all.status, kExitTrouble);
  // Absent are the reasons a walk from "." cannot meet: an absolute operand, a ".." part and a
  // missing file.
  for (const char* part : {"longer than 55", "not representable", "backslash", "control character",
                           "link to a folder", "neither a file"}) {
    EXPECT_NE(all.err.find(part), std::string::npos) << part;
  }
  // The exact listing also shows that all.pak was not made and that no temporary file stayed
  // beside the archives.
  EXPECT_EQ(engine::folderNames(root.path()), (std::vector<std::string>{"old.pak", "tree"}));
}

TEST(StoreRefusals, LinksToFilesAreStoredWithTheirContent) {
  TempFolder root;
  const std::string tree = root.file("tree");
  writeTree(tree, {{"real.txt", textBytes("real")}});
  // The target is relative to the folder of the link, so it leads to tree/real.txt whatever the
  // current folder is.
  fs::create_symlink("real.txt", tree + "/alias.txt");
  ASSERT_EQ(runPak({"create", root.file("a.pak"), "-C", tree, "."}).status, kExitOk);
  EXPECT_EQ(
      readBytes(root.file("a.pak")),
      engine::compactArchive({{"alias.txt", textBytes("real")}, {"real.txt", textBytes("real")}}));
}

}  // namespace
}  // namespace lundrove::cli
