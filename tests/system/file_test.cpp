#include "system/file.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/copy_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::system {
namespace {

namespace fs = std::filesystem;
using engine::makeFreshFolder;
using engine::RefusedCalls;
using engine::TempFolder;

// A fresh folder that the test removes itself.
std::string freshFolder() {
  return makeFreshFolder();
}

TEST(File, CreateExclusiveRefusesAnExistingNameAndWritesReadBack) {
  const TempFolder folder;
  const std::string path = folder.file("a.bin");
  File out;
  ASSERT_EQ(out.createExclusive(path), 0);
  const std::vector<std::byte> bytes = {std::byte{1}, std::byte{2}, std::byte{3}};
  ASSERT_EQ(out.writeAll(bytes), 0);
  ASSERT_EQ(out.sync(), 0);
  out.close();

  File again;
  EXPECT_EQ(again.createExclusive(path), EEXIST);
  EXPECT_FALSE(again.isOpen());

  File in;
  ASSERT_EQ(in.openRead(path), 0);
  std::vector<std::byte> back(8);
  const IoResult r = in.readAt(1, back);
  EXPECT_EQ(r.bytes, 2u);
  EXPECT_EQ(r.osError, 0);
  EXPECT_EQ(back[0], std::byte{2});
}

// Reads at a position leave the position of the next write alone.
TEST(File, ReadsAtAPositionDoNotMoveWhereTheNextWriteGoes) {
  const TempFolder folder;
  File file;
  ASSERT_EQ(file.createExclusive(folder.file("a.bin")), 0);
  const std::vector<std::byte> first = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
  const std::vector<std::byte> second = {std::byte{5}, std::byte{6}};
  ASSERT_EQ(file.writeAll(first), 0);
  std::vector<std::byte> back(2);
  EXPECT_EQ(file.readAt(0, back).bytes, 2u);
  ASSERT_EQ(file.writeAll(second), 0);
  std::vector<std::byte> all(8);
  const IoResult r = file.readAt(0, all);
  ASSERT_EQ(r.bytes, 6u);
  all.resize(6);
  EXPECT_EQ(all, (std::vector<std::byte>{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4},
                                         std::byte{5}, std::byte{6}}));
}

TEST(File, CreateExclusiveDoesNotFollowALink) {
  LUNDROVE_POSIX_ONLY(kNeedsSymlinks);
  const TempFolder folder;
  fs::create_symlink(folder.file("target"), folder.file("link"));
  File out;
  EXPECT_EQ(out.createExclusive(folder.file("link")), EEXIST);
  EXPECT_FALSE(fs::exists(folder.file("target")));
}

// Opening for reading takes only a regular file and never waits: a pipe or a
// device at the name is refused at once, also through a link, as is a folder;
// the same for the open that gives the identity and for the size look-up.
TEST(File, OpenReadRefusesWhatIsNotARegularFileWithoutWaiting) {
  LUNDROVE_POSIX_ONLY(kNeedsFifo);
#if !defined(_WIN32)
  const std::string folder = freshFolder();
  ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
  fs::create_symlink(folder + "/pipe", folder + "/link-to-pipe");
  fs::create_directory(folder + "/dir");
  {
    File out;
    ASSERT_EQ(out.createExclusive(folder + "/file"), 0);
    ASSERT_EQ(out.writeAll(std::vector<std::byte>(5)), 0);
  }
  FileIdentity fileId;
  ASSERT_EQ(identityOf(folder + "/file", fileId), 0);
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {folder + "/file", 0},      {folder + "/dir", EISDIR},
      {folder + "/pipe", EINVAL}, {folder + "/link-to-pipe", EINVAL},
      {"/dev/null", EINVAL},      {folder + "/none", ENOENT},
  };
  // Each opener returns its error and whether it gave what it promises.
  const struct {
    const char* label;
    std::function<int(const std::string&, bool&)> open;
  } openers[] = {
      {"openRead",
       [](const std::string& path, bool& gave) {
         File in;
         const int rc = in.openRead(path);
         gave = in.isOpen();
         return rc;
       }},
      {"openRead with identity",
       [&](const std::string& path, bool& gave) {
         File in;
         FileIdentity id;
         const int rc = in.openRead(path, id);
         gave = in.isOpen() && id == fileId;
         return rc;
       }},
      {"regularFileSize",
       [](const std::string& path, bool& gave) {
         std::uint64_t size = 0;
         const int rc = regularFileSize(path, size);
         gave = size == 5;
         return rc;
       }},
  };
  for (const auto& opener : openers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(opener.label) + " " + c.path);
      bool gave = false;
      std::future<int> opened =
          std::async(std::launch::async, [&] { return opener.open(c.path, gave); });
      if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Stuck waiting for a writer: give it one so that the test can end.
        const int writer = ::open((folder + "/pipe").c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "the open waited";
        opened.wait();
        ::close(writer);
        continue;
      }
      EXPECT_EQ(opened.get(), c.error);
      EXPECT_EQ(gave, c.error == 0);
    }
  }
  fs::remove_all(folder);
#endif
}

// Renaming without replacing: never over a file or a link, and where the
// file system has no such rename, a look then a rename gives the same result.
// A folder's whole file system is synced in one call where the system can
// (a local Linux file system), refused with EOPNOTSUPP elsewhere (Windows),
// and the test seam refuses it like any other call.
TEST(Folder, SyncFileSystemSyncsOrSaysItCannot) {
  const TempFolder folder;
  Folder open;
  ASSERT_EQ(open.open(folder.path()), 0);
#if defined(_WIN32)
  EXPECT_EQ(open.syncFileSystem(), EOPNOTSUPP);
#else
  const int rc = open.syncFileSystem();
  EXPECT_TRUE(rc == 0 || rc == EOPNOTSUPP) << rc;
#endif
  RefusedCalls refused({{FileCall::kSyncFileSystem, EIO}});
  EXPECT_EQ(open.syncFileSystem(), EIO);
}

// The process may hold at least as many files open as its soft limit said,
// raised to the hard limit.
TEST(OpenFiles, TheLimitIsRaisedToTheHardOne) {
  const std::size_t limit = openFileLimit();
  EXPECT_GE(limit, 64u);
  EXPECT_EQ(openFileLimit(), limit);
#if !defined(_WIN32)
  struct rlimit now {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, now.rlim_max);
#endif
}

TEST(Folder, RenameNoReplaceNeverReplacesAndFallsBackWhereItIsMissing) {
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "no atomic form" : "atomic");
    const std::string folder = freshFolder();
    for (const char* name : {"from", "file"}) {
      File out;
      ASSERT_EQ(out.createExclusive(folder + "/" + name), 0);
    }
    if (kSymlinksAvailable) {
      fs::create_symlink(folder + "/nowhere", folder + "/link");
    } else {
      fs::create_directory(folder + "/link");  // stands there all the same
    }
    std::map<FileCall, int> refused;
    if (missing) {
      refused[FileCall::kRenameNoReplace] = EINVAL;
    }
    RefusedCalls refusals(refused);
    Folder open;
    ASSERT_EQ(open.open(folder), 0);
    EXPECT_EQ(open.renameNoReplace("from", "file"), EEXIST);
    EXPECT_EQ(open.renameNoReplace("from", "link"), EEXIST);
    EXPECT_EQ(fs::is_symlink(folder + "/link"), kSymlinksAvailable);
    EXPECT_EQ(open.renameNoReplace("from", "to"), 0);
    EXPECT_TRUE(fs::exists(folder + "/to"));
    EXPECT_FALSE(fs::exists(folder + "/from"));
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace lundrove::system
