// One archive shared by several programs and users: edits wait for each
// other, a user changes only what they may write, and a rewrite keeps the
// file's owner, group and mode.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/archive_session.h"
#include "system/file.h"
#include "tests/cli/cli_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::compactArchive;
using engine::folderNames;

// The names `list` prints for the archive, sorted, one a line.
std::string listed(const std::string& pak) {
  std::istringstream lines(runPak({"list", pak}).out);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    names.push_back(line);
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) {
    out += name + "\n";
  }
  return out;
}

class SharedArchive : public testing::Test {
 protected:
  void SetUp() override {
    writeTree(tree_, {{"A.txt", textBytes("a")}, {"B.txt", textBytes("b")}});
    writeFile(pak_, compactArchive({{"old.txt", textBytes("old")}}));
  }
  void TearDown() override { setArchiveLockWait(std::chrono::milliseconds{5000}); }
  TempFolder root_;
  std::string tree_ = root_.file("tree");
  std::string pak_ = root_.file("w.pak");
};

// While another program holds the archive's lock, every edit waits a while,
// then gives up with a message and changes nothing.
TEST_F(SharedArchive, AnEditGivesUpWhileAnotherHoldsTheArchive) {
  system::File other;
  ASSERT_EQ(other.openRead(pak_), 0);
  ASSERT_EQ(other.tryLock(), 0);
  setArchiveLockWait(std::chrono::milliseconds{100});
  const Bytes before = readBytes(pak_);
  const std::vector<std::vector<std::string>> edits = {
      {"add", pak_, "-C", tree_, "A.txt"},
      {"delete", pak_, "old.txt"},
      {"create", pak_, "-C", tree_, "A.txt"},
  };
  for (const std::vector<std::string>& edit : edits) {
    SCOPED_TRACE(edit[0]);
    const RunResult r = runPak(edit);
    EXPECT_EQ(r.status, kExitTrouble);
    EXPECT_NE(r.err.find("w.pak: another program is changing the archive"), std::string::npos)
        << r.err;
    EXPECT_EQ(readBytes(pak_), before);
    EXPECT_EQ(folderNames(root_.path()), (std::vector<std::string>{"tree", "w.pak"}));
  }
}

// The other program renames its new archive into place, then lets go: the
// waiting edit reads that one, so both changes are kept.
TEST_F(SharedArchive, AnEditWaitingForAnotherAddsToTheArchiveItLeft) {
  LUNDROVE_POSIX_ONLY(kNeedsReplacingAnOpenFile);
  system::File other;
  ASSERT_EQ(other.openRead(pak_), 0);
  ASSERT_EQ(other.tryLock(), 0);
  RunResult added;
  std::thread edit([&] { added = runPak({"add", pak_, "-C", tree_, "A.txt"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds{200});
  const std::string next = root_.file("next.pak");
  writeFile(next, compactArchive({{"old.txt", textBytes("old")}, {"other.txt", textBytes("o")}}));
  fs::rename(fsPath(next), fsPath(pak_));
  other.close();
  edit.join();
  EXPECT_EQ(added.status, kExitOk) << added.err;
  EXPECT_EQ(listed(pak_), "A.txt\nold.txt\nother.txt\n");
}

// The folder the test runs in, for the time of the object: two edits run
// at once in one process must not each enter a folder of their own (-C).
class InFolder {
 public:
  explicit InFolder(const std::string& path) : before_(fs::current_path()) {
    fs::current_path(fsPath(path));
  }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

// A second edit that starts while the first is about to make its change
// visible (its new bytes synced, the header or the rename still to come)
// waits for it, then starts from the archive it left: both changes are
// kept, whether an archive stood there before (changed in place) or the
// first edit made it. (Where no archive stood, there was nothing to lock.)
TEST_F(SharedArchive, AnEditStartsOnlyOnceTheOneBeforePutItsArchiveInPlace) {
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "the archive existed" : "no archive stood there");
    fs::remove(fsPath(pak_));
    if (existed) {
      writeFile(pak_, compactArchive({{"old.txt", textBytes("old")}}));
    }
    InFolder inTree(tree_);
    std::atomic<bool> secondStarted{false};
    RunResult second;
    std::thread secondEdit;
    system::setFileCallHook([&](system::FileCall call) {
      if (call == system::FileCall::kSync && !secondStarted.exchange(true)) {
        // The first edit's new bytes are complete: the second starts now,
        // and is given time to get in before they are made visible.
        secondEdit = std::thread([&] { second = runPak({"add", pak_, "B.txt"}); });
        std::this_thread::sleep_for(std::chrono::milliseconds{300});
      }
      return 0;
    });
    const RunResult first = runPak({"add", pak_, "A.txt"});
    ASSERT_TRUE(secondStarted);
    secondEdit.join();
    system::setFileCallHook({});
    EXPECT_EQ(first.status, kExitOk) << first.err;
    EXPECT_EQ(second.status, kExitOk) << second.err;
    EXPECT_EQ(listed(pak_), existed ? "A.txt\nB.txt\nold.txt\n" : "A.txt\nB.txt\n");
    EXPECT_EQ(folderNames(root_.path()), (std::vector<std::string>{"tree", "w.pak"}));
  }
}

// While another edit holds its turn (the lock file beside the archive),
// every edit waits a while, then gives up and changes nothing. A lock file
// that a killed edit left is taken over, and removed when the edit ends;
// an edit that stores the archive's own folder never stores it.
TEST_F(SharedArchive, TheLockFileBesideTheArchiveIsWaitedForTakenOverAndNeverStored) {
  const std::string lockFile = root_.file(".w.pak.lundrove-lock");
  writeFile(lockFile, {});
  {
    system::File other;
    ASSERT_EQ(other.openRead(lockFile), 0);
    ASSERT_EQ(other.tryLock(), 0);
    setArchiveLockWait(std::chrono::milliseconds{100});
    const Bytes before = readBytes(pak_);
    for (const char* verb : {"add", "create"}) {
      SCOPED_TRACE(verb);
      const RunResult r = runPak({verb, pak_, "-C", tree_, "A.txt"});
      EXPECT_EQ(r.status, kExitTrouble);
      EXPECT_NE(r.err.find("w.pak: another program is changing the archive"), std::string::npos)
          << r.err;
      EXPECT_EQ(readBytes(pak_), before);
    }
    const RunResult deleted = runPak({"delete", pak_, "old.txt"});
    EXPECT_EQ(deleted.status, kExitTrouble);
    EXPECT_EQ(readBytes(pak_), before);
  }
  // Nobody holds it now: as a killed edit leaves it.
  const RunResult added = runPak({"add", pak_, "-C", tree_, "A.txt"});
  EXPECT_EQ(added.status, kExitOk) << added.err;
  EXPECT_EQ(listed(pak_), "A.txt\nold.txt\n");
  EXPECT_EQ(folderNames(root_.path()), (std::vector<std::string>{"tree", "w.pak"}));

  const std::string inside = tree_ + "/in.pak";
  const RunResult created = runPak({"create", inside, "-C", tree_, "."});
  EXPECT_EQ(created.status, kExitOk) << created.err;
  EXPECT_EQ(listed(inside), "A.txt\nB.txt\n");
  const RunResult again = runPak({"add", inside, "-C", tree_, "."});
  EXPECT_EQ(again.status, kExitOk) << again.err;
  EXPECT_EQ(listed(inside), "A.txt\nB.txt\n");
  EXPECT_EQ(folderNames(tree_), (std::vector<std::string>{"A.txt", "B.txt", "in.pak"}));
}

// Something other than a lock file at the lock file's name (a folder, a
// link, a file with bytes, a second name of the archive) is never replaced,
// followed or removed: every edit refuses, saying which name, and the
// archive and that thing stay as they were.
TEST_F(SharedArchive, AnEditRefusesWhenTheLockFilesNameIsTakenBySomethingElse) {
  const std::string lockName = root_.file(".w.pak.lundrove-lock");
  const struct {
    const char* what;
    bool isLink;
    std::function<void()> make;
  } kinds[] = {
      {"a folder", false, [&] { fs::create_directory(fsPath(lockName)); }},
      {"a link", true, [&] { fs::create_symlink(fsPath(pak_), fsPath(lockName)); }},
      {"a file with bytes", false, [&] { writeFile(lockName, textBytes("notes")); }},
      {"a second name of the archive", false,
       [&] { fs::create_hard_link(fsPath(pak_), fsPath(lockName)); }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    if (kind.isLink && !kSymlinksAvailable) {
      continue;
    }
    kind.make();
    const Bytes before = readBytes(pak_);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"add", pak_, "-C", tree_, "A.txt"},
          std::vector<std::string>{"delete", pak_, "old.txt"},
          std::vector<std::string>{"create", pak_, "-C", tree_, "A.txt"}}) {
      SCOPED_TRACE(args[0]);
      const RunResult r = runPak(args);
      EXPECT_EQ(r.status, kExitTrouble);
      EXPECT_NE(r.err.find(".w.pak.lundrove-lock beside it, the name of its lock file, is taken "
                           "by something else; unchanged"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(readBytes(pak_), before);
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(fsPath(lockName))));
    fs::remove(fsPath(lockName));
  }
}

#ifndef _WIN32
// Runs the program in a shell, `words` quoted by the caller.
int shell(const std::string& words) {
  const int raw = std::system(words.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Two commands started at once; the shell's status is 0 only when both
// ended with 0 (a bare "wait" would answer 0 whatever they did).
std::string bothAtOnce(const std::string& one, const std::string& other) {
  return one + " & first=$!; " + other + " & second=$!; wait $first && wait $second";
}

std::string program() {
  return std::string("'") + LUNDROVE_PAK_PROGRAM + "'";
}
#endif

// Two programs adding to one archive at once: both files end up in it.
TEST_F(SharedArchive, TwoProgramsAddingAtOnceKeepBothFiles) {
  LUNDROVE_POSIX_ONLY("the programs are started through a POSIX shell");
#ifndef _WIN32
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    writeFile(pak_, compactArchive({{"old.txt", textBytes("old")}}));
    const std::string add = program() + " add '" + pak_ + "' -C '" + tree_ + "' ";
    ASSERT_EQ(shell(bothAtOnce(add + "A.txt", add + "B.txt")), 0);
    EXPECT_EQ(listed(pak_), "A.txt\nB.txt\nold.txt\n");
  }
#endif
}

// Two programs adding to an archive that does not exist yet: the second
// waits for the first to make it, then adds to it (one file was lost).
TEST_F(SharedArchive, TwoProgramsAddingAtOnceToAMissingArchiveKeepBothFiles) {
  LUNDROVE_POSIX_ONLY("the programs are started through a POSIX shell");
#ifndef _WIN32
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    fs::remove(fsPath(pak_));
    const std::string add = program() + " add '" + pak_ + "' -C '" + tree_ + "' ";
    ASSERT_EQ(shell(bothAtOnce(add + "A.txt", add + "B.txt")), 0);
    EXPECT_EQ(listed(pak_), "A.txt\nB.txt\n");
  }
  EXPECT_EQ(folderNames(root_.path()), (std::vector<std::string>{"tree", "w.pak"}));
#endif
}

#ifndef _WIN32
std::string asNobody() {
  return "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " + program();
}

// The other user's tests run the program as nobody through setpriv, which
// needs root and a program nobody may run; elsewhere they are skipped.
bool canRunAsNobody() {
  return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0 &&
         shell(asNobody() + " --version >/dev/null 2>&1") == 0;
}

struct stat statusOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}
#endif

// An archive of root, 0644, in a folder nobody may write: nobody's add is
// refused, and the archive stays root's, byte for byte.
TEST_F(SharedArchive, AUserWhoMayNotWriteTheArchiveCannotReplaceIt) {
  LUNDROVE_POSIX_ONLY("the other user is made with setpriv");
#ifndef _WIN32
  if (!canRunAsNobody()) {
    GTEST_SKIP() << "running as another user needs root and setpriv";
  }
  ASSERT_EQ(::chown(root_.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(pak_.c_str(), 0644), 0);
  const Bytes before = readBytes(pak_);
  const int status = shell(asNobody() + " add '" + pak_ + "' -C '" + tree_ + "' A.txt 2>/dev/null");
  EXPECT_EQ(status, kExitTrouble);
  EXPECT_EQ(readBytes(pak_), before);
  EXPECT_EQ(statusOf(pak_).st_uid, 0u);
  EXPECT_EQ(folderNames(root_.path()), (std::vector<std::string>{"tree", "w.pak"}));
#endif
}

// A rewrite keeps the archive's owner, group and mode, set-ID bits
// included; where the user may not give the group, it and its set-ID bit go.
TEST_F(SharedArchive, ARewriteKeepsTheOwnerGroupAndModeItMay) {
  LUNDROVE_POSIX_ONLY("owners, groups and set-ID bits are POSIX's");
#ifndef _WIN32
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a file to another owner needs root";
  }
  const struct {
    const char* label;
    bool byNobody;  // the add runs as nobody, else as root
    uid_t owner;
    gid_t group;
    mode_t mode;
    uid_t ownerAfter;
    gid_t groupAfter;
    mode_t modeAfter;
    mode_t modeInPlace;  // the system clears set-group-ID when one outside the group writes
  } cases[] = {
      {"nobody's private archive, root's add", false, 65534, 65534, 0640, 65534, 65534, 0640, 0640},
      {"set-group-ID folder mode, root's add", false, 0, 65534, 02750, 0, 65534, 02750, 02750},
      {"set-user-ID, root's add", false, 65534, 0, 04755, 65534, 0, 04755, 04755},
      {"nobody's archive of root's group, nobody's add", true, 65534, 0, 02660, 65534, 65534, 0660,
       0660},
  };
  ASSERT_EQ(::chmod(root_.path().c_str(), 0777), 0);
  for (const auto& c : cases) {
    // In place the file itself is kept, with all of them.
    for (const bool compact : {true, false}) {
      SCOPED_TRACE(std::string(c.label) + (compact ? ", rewritten" : ", in place"));
      if (c.byNobody && !canRunAsNobody()) {
        continue;
      }
      writeFile(pak_, compactArchive({{"old.txt", textBytes("old")}}));
      ASSERT_EQ(::chown(pak_.c_str(), c.owner, c.group), 0);
      ASSERT_EQ(::chmod(pak_.c_str(), c.mode), 0);
      const std::string add = " add " + std::string(compact ? "--compact '" : "'") + pak_ +
                              "' -C '" + tree_ + "' A.txt";
      ASSERT_EQ(shell((c.byNobody ? asNobody() : program()) + add), 0);
      const struct stat after = statusOf(pak_);
      EXPECT_EQ(after.st_uid, compact ? c.ownerAfter : c.owner);
      EXPECT_EQ(after.st_gid, compact ? c.groupAfter : c.group);
      EXPECT_EQ(after.st_mode & 07777, compact ? c.modeAfter : c.modeInPlace);
      EXPECT_EQ(listed(pak_), "A.txt\nold.txt\n");
    }
  }
#endif
}

// An archive of two names: the rewrite gives the new archive one name, the
// other keeps the old bytes, and the program says so.
TEST_F(SharedArchive, ARewriteOfAHardLinkedArchiveSaysItSplitsIt) {
  const std::string second = root_.file("second.pak");
  std::error_code ec;
  fs::create_hard_link(fsPath(pak_), fsPath(second), ec);
  if (ec) {
    GTEST_SKIP() << "no hard links here: " << ec.message();
  }
  const Bytes before = readBytes(pak_);
  const RunResult r = runPak({"add", "--compact", pak_, "-C", tree_, "A.txt"});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_NE(r.err.find("w.pak: the archive had 2 names (hard links); the others keep the old "
                       "archive"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(readBytes(second), before);
  EXPECT_EQ(listed(pak_), "A.txt\nold.txt\n");
}

// In place, the file is changed under every name it has, without a word.
TEST_F(SharedArchive, AnEditInPlaceChangesEveryNameOfAHardLinkedArchive) {
  const std::string second = root_.file("second.pak");
  std::error_code ec;
  fs::create_hard_link(fsPath(pak_), fsPath(second), ec);
  if (ec) {
    GTEST_SKIP() << "no hard links here: " << ec.message();
  }
  const RunResult r = runPak({"add", pak_, "-C", tree_, "A.txt"});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(listed(second), "A.txt\nold.txt\n");
  EXPECT_EQ(readBytes(second), readBytes(pak_));
}

}  // namespace
}  // namespace lundrove::cli
