// A path that cannot be stored is refused with a message naming it, and
// nothing is written: no new archive, an old one byte for byte as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <stdio.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "system/file.h"
#include "tests/cli/cli_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;

// A new archive renamed into place whose folder then cannot be synced is
// told as written, not as "unchanged" or "nothing written".
TEST(StoreRefusals, AnArchiveWrittenButNotSyncedIsNotToldUnchanged) {
  TempFolder root;
  const std::string tree = root.file("tree");
  writeTree(tree, {{"good.txt", textBytes("good")}});
  const std::string archive = root.file("a.pak");
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed);
    int syncs = 0;
    system::setFileCallHook([&syncs](system::FileCall call) {
      // The archive's own sync comes first, its folder's after the rename.
      return call == system::FileCall::kSync && ++syncs == 2 ? EIO : 0;
    });
    const RunResult r = runPak({existed ? "add" : "create", archive, "-C", tree, "good.txt"});
    system::setFileCallHook({});
    EXPECT_EQ(r.status, kExitTrouble);
    EXPECT_NE(r.err.find("written, but its folder could not be synced"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("unchanged"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(runPak({"list", archive}).out, "good.txt\n");
  }
}

TEST(StoreRefusals, NothingIsWrittenWhenOnePathCannotBeStored) {
  TempFolder root;
  const std::string tree = root.file("tree");
  writeTree(tree, {{"good.txt", textBytes("good")}});
  const std::string old = root.file("old.pak");
  ASSERT_EQ(runPak({"create", old, "-C", tree, "good.txt"}).status, kExitOk);
  const Bytes oldBytes = readBytes(old);

  const struct {
    const char* label;
    std::string operand;    // below tree/
    std::string inMessage;  // part of the refusal
  } cases[] = {
      {"a name of 56 bytes", "d/" + std::string(54, 'n'), "longer than 55 bytes"},
      {"not in Windows-1252", "\xE6\x97\xA5\xE6\x9C\xAC.txt",
       "holds \"\xE6\x97\xA5\", which Windows-1252 lacks"},
      {"Greek after a folder that is", "caf\xC3\xA9/\xCE\xA9.txt",
       "holds \"\xCE\xA9\", which Windows-1252 lacks"},
      {"a backslash", "back\\slash", "backslash"},
      {"a control character", "tab\there", "control character"},
      {"absolute", "/etc/hostname", "absolute"},
      {"holding ..", "d/../good.txt", "\"..\""},
      {"a link to a folder", "linked", "link to a folder"},
      {"a pipe", "pipe", "neither a file nor a folder"},
      {"missing", "missing.txt", "No such file"},
  };
  writeTree(tree, {{"d/" + std::string(54, 'n'), textBytes("x")},
                   {"\xE6\x97\xA5\xE6\x9C\xAC.txt", textBytes("x")},
                   {"caf\xC3\xA9/\xCE\xA9.txt", textBytes("x")},
                   {"back\\slash", textBytes("x")},
                   {"tab\there", textBytes("x")}});
  fs::create_directory_symlink(tree + "/d", tree + "/linked");
  ASSERT_EQ(::mkfifo((tree + "/pipe").c_str(), 0600), 0);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string fresh = root.file("new.pak");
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
  for (const char* part : {"longer than 55", "which Windows-1252 lacks", "backslash",
                           "control character", "link to a folder", "neither a file"}) {
    EXPECT_NE(all.err.find(part), std::string::npos) << part;
  }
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

// create replaces a regular file or makes one where nothing stands; a pipe,
// a link to one or a folder at the archive path stays as it is.
TEST(StoreRefusals, CreateReplacesOnlyARegularFileOrNothing) {
  LUNDROVE_POSIX_ONLY(kNeedsFifo);
#ifndef _WIN32
  TempFolder root;
  writeTree(root.file("tree"), {{"good.txt", textBytes("good")}});
  ASSERT_EQ(::mkfifo(root.file("fifo.pak").c_str(), 0600), 0);
  fs::create_symlink("fifo.pak", fsPath(root.file("link.pak")));
  fs::create_directory(fsPath(root.file("folder.pak")));
  const struct {
    const char* name;
    const char* inMessage;
  } cases[] = {
      {"fifo.pak", "fifo.pak: not a regular file; nothing written"},
      {"link.pak", "link.pak: not a regular file; nothing written"},
      {"folder.pak", "folder.pak: a folder; nothing written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = runPak({"create", root.file(c.name), "-C", root.file("tree"), "good.txt"});
    EXPECT_EQ(r.status, kExitTrouble);
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fsPath(root.file("fifo.pak")))));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fsPath(root.file("link.pak")))));
  EXPECT_TRUE(fs::is_empty(fsPath(root.file("folder.pak"))));
  EXPECT_EQ(engine::folderNames(root.path()),
            (std::vector<std::string>{"fifo.pak", "folder.pak", "link.pak", "tree"}));
#endif
}

// The archive named as a file to store in itself is refused, and nothing is
// written; found in a folder being stored, it is left out.
TEST(StoreRefusals, TheArchiveNamedAsAFileToStoreIsRefused) {
  TempFolder root;
  writeTree(root.path(), {{"good.txt", textBytes("good")}});
  ASSERT_EQ(runPak({"create", root.file("self.pak"), "-C", root.path(), "good.txt"}).status,
            kExitOk);
  const Bytes before = readBytes(root.file("self.pak"));
  const RunResult r = runPak({"add", root.file("self.pak"), "-C", root.path(), "self.pak"});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_NE(r.err.find("self.pak: is the archive itself, which cannot be stored in itself; "
                       "nothing written"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(readBytes(root.file("self.pak")), before);
}

// A folder of the tree swapped again and again with a link to a folder
// outside it while create walks the tree: the walk stores what the tree
// holds, or refuses the link, and never a file from outside.
TEST(StoreRefusals, AFolderSwappedForALinkDuringTheWalkIsNeverFollowed) {
  LUNDROVE_POSIX_ONLY(kNeedsSymlinks);
#ifndef _WIN32
  TempFolder root;
  const std::string tree = root.file("tree");
  writeTree(tree, {{"sub/inner.txt", textBytes("in")}, {"top.txt", textBytes("top")}});
  // The same names outside: a path read through the link finds them.
  writeTree(root.file("outside"),
            {{"inner.txt", textBytes("secret")}, {"secret.txt", textBytes("secret")}});
  fs::create_directory_symlink(fsPath(root.file("outside")), fsPath(root.file("alt")));
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      (void)::renameat2(AT_FDCWD, (tree + "/sub").c_str(), AT_FDCWD, root.file("alt").c_str(),
                        RENAME_EXCHANGE);
    }
  });
  const Bytes secret = textBytes("secret");
  int through = 0;
  for (int round = 0; round < 300; ++round) {
    const RunResult r = runPak({"create", root.file("a.pak"), "-C", tree, "."});
    if (r.status == kExitOk) {
      ++through;
      const Bytes stored = readBytes(root.file("a.pak"));
      EXPECT_EQ(std::search(stored.begin(), stored.end(), secret.begin(), secret.end()),
                stored.end())
          << "round " << round;
    } else {
      EXPECT_NE(r.err.find("sub"), std::string::npos) << r.err;
    }
  }
  stop.store(true);
  swapper.join();
  std::cout << "stores that went through: " << through << " of 300\n";
#endif
}

}  // namespace
}  // namespace lundrove::cli
