// mount: the entries as read-only files, from the plan of what each entry
// gives to the built program serving a real FUSE mount.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli/mount_plan.h"
#include "engine/pak_format.h"
#include "tests/cli/cli_test_support.h"
#include "tests/engine/archive_fixture.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::append;
using engine::headerBytes;
using engine::patternBytes;
using engine::recordBytes;
using engine::StoredFile;

// The archive of `names`, each entry `size` bytes, read back as a listing.
engine::DirectoryListing listingOf(const std::vector<std::string>& names, std::int32_t size = 3) {
  // The archive is laid out as a 12-byte header, one 64-byte record per name, then the data, so
  // offsets can be worked out by hand: four names of three bytes put the data at 12 + 256 = 268
  // and end the file at 280.
  engine::DirectoryListing listing;
  const auto count = static_cast<std::int32_t>(names.size());
  listing.fileSize = static_cast<std::uint64_t>(12 + 64 * count + size * count);
  for (std::int32_t i = 0; i < count; ++i) {
    engine::PakDirEntry e;
    const std::string& name = names[static_cast<std::size_t>(i)];
    // The copy checks no bound, so a name passed in must fit the record's name field.
    std::copy(name.begin(), name.end(), e.name.begin());
    // Rows lie end to end in order, which is what lets shown() turn a file's offset back into its
    // row.
    e.filePos = 12 + 64 * count + size * i;
    e.fileLen = size;
    listing.records.push_back(e);
  }
  return listing;
}

// Every file of the plan's tree as "path=row" (the row read back from the
// file's position), and every folder as "path/".
std::vector<std::string> shown(const MountPlan& plan, std::int32_t dataStart) {
  std::vector<std::string> out;
  // A lambda cannot name itself, so walk is handed itself as `self`. The return type is spelled
  // out because the recursive call comes before one could be deduced.
  const auto walk = [&](auto&& self, int index, const std::string& path) -> void {
    const system::MountNode& node = plan.tree.node(index);
    for (const int child : node.children) {
      const system::MountNode& c = plan.tree.node(child);
      const std::string p = path.empty() ? c.name : path + "/" + c.name;
      if (c.folder) {
        out.push_back(p + "/");
        self(self, child, p);
      } else {
        // Dividing by 3 undoes listingOf's default entry size, so this suits only listings made
        // with it. With 13 names the data start at 844, and a file at 874 is row (874 - 844) / 3 =
        // 10.
        out.push_back(p + "=" +
                      std::to_string((c.offset - static_cast<std::uint64_t>(dataStart)) / 3));
      }
    }
  };
  // Node 0 is the root, and its empty path keeps a leading "/" off the names. Children come out in
  // the order the tree holds them, so comparing the result checks that order too.
  walk(walk, 0, "");
  return out;
}

// When two files want one name, the later replaces the earlier and nothing is reported. Between a
// file and a folder the earlier one stays and the later entry is left out. Row 10 must precede row
// 11, since "d/x" is what makes "d" a folder.
TEST(MountPlan, EntriesGiveTheFilesTheExtractionWithFoldersWrites) {
  const std::vector<std::string> names = {
      "a.txt",           // 0
      "maps\\e1m1.bsp",  // 1: "\" separates folders too
      "./dot/./x",       // 2
      "../escape",       // 3: unusable
      "/abs",            // 4: unusable
      "bad\x81",         // 5: a byte Windows-1252 lacks
      "dup",             // 6: replaced by 7
      "dup",             // 7
      "f",               // 8
      "f/under",         // 9: a file stands where a folder must be
      "d/x",             // 10
      "d",               // 11: a folder stands at its name
      "maps/e1m2.bsp",   // 12
  };
  const engine::DirectoryListing listing = listingOf(names);
  const MountPlan plan = planMount(listing);
  const auto dataStart = static_cast<std::int32_t>(12 + 64 * names.size());
  EXPECT_EQ(shown(plan, dataStart),
            (std::vector<std::string>{"a.txt=0", "d/", "d/x=10", "dot/", "dot/x=2", "dup=7", "f=8",
                                      "maps/", "maps/e1m1.bsp=1", "maps/e1m2.bsp=12"}));
  std::vector<std::pair<int, LeftOutReason>> leftOut;
  for (const LeftOut& l : plan.leftOut) {
    leftOut.emplace_back(l.row, l.reason);
  }
  EXPECT_EQ(leftOut, (std::vector<std::pair<int, LeftOutReason>>{
                         {3, LeftOutReason::kUnusableName},
                         {4, LeftOutReason::kUnusableName},
                         {5, LeftOutReason::kUnusableName},
                         {9, LeftOutReason::kFileInTheWay},
                         {11, LeftOutReason::kFolderInTheWay},
                     }));
}

TEST(MountPlan, EntriesWhoseBytesAreNotAllInTheFileAreLeftOut) {
  engine::DirectoryListing listing = listingOf({"whole", "past", "negative", "empty"});
  // The file is 280 bytes long and row 1 starts at 271, so this length would run to 1271.
  listing.records[1].fileLen = 1000;
  listing.records[2].filePos = -5;
  listing.records[3].fileLen = 0;
  // An empty entry starting exactly at the end of the file still counts as inside it: 280 + 0 does
  // not exceed 280.
  listing.records[3].filePos = static_cast<std::int32_t>(listing.fileSize);
  const MountPlan plan = planMount(listing);
  // A wrong count must end the test here, because the next lines index leftOut.
  ASSERT_EQ(plan.leftOut.size(), 2u);
  EXPECT_EQ(plan.leftOut[0].row, 1);
  EXPECT_EQ(plan.leftOut[1].row, 2);
  EXPECT_EQ(plan.leftOut[0].reason, LeftOutReason::kDataOutside);
  EXPECT_GE(plan.tree.find("/whole"), 0);
  EXPECT_GE(plan.tree.find("/empty"), 0);
  EXPECT_EQ(plan.tree.find("/past"), -1);
}

#ifdef _WIN32
TEST(MountCommandLine, SaysItIsNotAvailableOnWindows) {
  TempFolder root;
  writeFile(root.file("a.pak"), engine::compactArchive({{"a", textBytes("x")}}));
  const RunResult r = runPak({"mount", root.file("a.pak"), root.file("mnt")});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_NE(r.err.find("not available"), std::string::npos) << r.err;
}
#else

// A mount made by the built program, undone when the test ends.
class Mount : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still runs. It finds mounted_
    // false and unmounts nothing.
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      GTEST_SKIP() << "no usable /dev/fuse: the mount tests need FUSE";
    }
    if (std::system("command -v fusermount3 >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "fusermount3 is missing (Debian's fuse3)";
    }
    fs::create_directory(mnt_);
  }
  void TearDown() override {
    if (mounted_) {
      // Lazily: a file a failed assertion left open keeps the mount busy.
      EXPECT_EQ(std::system(("fusermount3 -u -z '" + mnt_ + "'").c_str()), 0);
    }
  }

  // Runs `lundrove-pak mount ARCHIVE mnt`; its status, stderr in err_.
  int mount(const std::string& archive) {
    const std::string err = root_.file("mount.err");
    // The paths stand in single quotes for the shell, so none of them may hold a single quote.
    // Standard error goes to a file because std::system hands back only a status.
    const std::string command = std::string("'") + LUNDROVE_PAK_PROGRAM + "' mount '" + archive +
                                "' '" + mnt_ + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    const Bytes bytes = readBytes(err);
    err_.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // This is asked of the system, not read from the exit status: a mount that leaves entries out
    // reports trouble and still has to be undone. The program must therefore return with the mount
    // already in place.
    mounted_ = isMounted();
    // std::system gives a wait status, not an exit code. A run that did not exit normally becomes
    // -1, which no exit code can equal.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  bool isMounted() const { return std::system(("mountpoint -q '" + mnt_ + "'").c_str()) == 0; }
  void unmount() {
    // Without -z this fails while a file below the mount is open, so a test must close its streams
    // first. Clearing mounted_ keeps TearDown from unmounting a second time.
    EXPECT_EQ(std::system(("fusermount3 -u '" + mnt_ + "'").c_str()), 0);
    mounted_ = false;
  }
  // Mounts or skips: a machine may have /dev/fuse and no right to mount.
  void mountOrSkip(const std::string& archive, int expected = kExitOk) {
    const int status = mount(archive);
    // The missing first letter lets this match both "Permission" and "permission".
    if (!mounted_ && err_.find("ermission") != std::string::npos) {
      GTEST_SKIP() << "this user may not mount: " << err_;
    }
    ASSERT_TRUE(mounted_) << err_;
    EXPECT_EQ(status, expected) << err_;
  }

  TempFolder root_;
  // Members are initialised in the order they are declared, so mnt_ has to stay below root_.
  std::string mnt_ = root_.file("mnt");
  std::string err_;
  bool mounted_ = false;
};

TEST_F(Mount, EveryEntryReadsBackByteIdenticalAtAnyOffset) {
  // The accented names must come back as the same UTF-8 they went in as, although the archive
  // stores each such letter as one Windows-1252 byte.
  const std::map<std::string, Bytes> files = {
      {"a.txt", textBytes("hello\n")},
      {"empty", {}},
      {"maps/e1m1.bsp", patternBytes(300000, 1)},
      {"maps/deep/er/x.wad", patternBytes(5000, 2)},
      {"textures/big.bin", patternBytes(3 << 20, 3)},
      {"accents \xC3\xA9t\xC3\xA9/caf\xC3\xA9.txt", textBytes("caf\xC3\xA9")},
  };
  writeTree(root_.file("src"), files);
  ASSERT_EQ(runPak({"create", "-q", root_.file("a.pak"), "-C", root_.file("src"), "."}).status,
            kExitOk);
  mountOrSkip(root_.file("a.pak"));
  EXPECT_EQ(treeContents(mnt_), files);

  // Sizes, types and times: the archive's time, read-only modes.
  const auto archiveTime = fs::last_write_time(root_.file("a.pak"));
  // The walk meets folders as well as files, so both must carry the archive's time and lack the
  // owner's write permission.
  for (const auto& entry : fs::recursive_directory_iterator(mnt_)) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(entry.last_write_time(), archiveTime);
    EXPECT_EQ(entry.status().permissions() & fs::perms::owner_write, fs::perms::none);
  }
  EXPECT_EQ(fs::file_size(mnt_ + "/textures/big.bin"), std::uint64_t{3} << 20);

  // Reads at random offsets and lengths, some across the end.
  const Bytes& big = files.at("textures/big.bin");
  std::ifstream in(mnt_ + "/textures/big.bin", std::ios::binary);
  // The fixed seed gives the same 200 reads on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    const std::size_t offset = random() % (big.size() + 10);
    const std::size_t length = random() % 200000;
    std::vector<char> got(length);
    // A read cut short by the end of the file leaves the stream failed, and seekg would then do
    // nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(got.data(), static_cast<std::streamsize>(length));
    // The file has 3145728 bytes, so a read of 199999 at offset 3000000 must yield 145728. Offsets
    // go up to nine bytes past the end, where nothing may come back.
    const std::size_t expected = offset >= big.size() ? 0 : std::min(length, big.size() - offset);
    ASSERT_EQ(static_cast<std::size_t>(in.gcount()), expected) << offset;
    EXPECT_EQ(std::memcmp(got.data(), big.data() + std::min(offset, big.size()), expected), 0);
  }

  // unmount() is not lazy, and this open stream would keep the mount busy.
  in.close();
  // Nothing can be written, made or removed.
  EXPECT_FALSE(std::ofstream(mnt_ + "/a.txt", std::ios::app).is_open());
  EXPECT_FALSE(std::ofstream(mnt_ + "/new.txt").is_open());
  std::error_code error;
  EXPECT_FALSE(fs::remove(mnt_ + "/a.txt", error));
  unmount();
  EXPECT_FALSE(isMounted());
  EXPECT_TRUE(fs::is_empty(mnt_));
}

TEST_F(Mount, HostileNamesStayBelowTheMountPointAndAreNamed) {
  const std::vector<std::string> names = {
      "../escape",
      "../../../../tmp/lundrove-mount-escape",
      "/tmp/lundrove-mount-escape",
      "C:\\escape",
      "new\nline",
      "",
      ".",
      "folder/",
      "ok/fine.txt",
      "sub\\inner.txt",
  };
  std::vector<StoredFile> stored;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Length and pattern both depend on the index, so the contents show which entry a file came
    // from.
    stored.push_back({names[i], patternBytes(10 + i, static_cast<unsigned>(i))});
  }
  writeFile(root_.file("h.pak"), engine::compactArchive(stored));
  mountOrSkip(root_.file("h.pak"), kExitTrouble);
  EXPECT_EQ(treeContents(mnt_), (std::map<std::string, Bytes>{{"ok/fine.txt", stored[8].data},
                                                              {"sub/inner.txt", stored[9].data}}));
  // Messages count records from 1, so records 1 to 8 are names[0] to names[7], and the two
  // survivors are stored[8] and stored[9].
  for (int record = 1; record <= 8; ++record) {
    EXPECT_NE(err_.find("(record " + std::to_string(record) + ") left out"), std::string::npos)
        << record << ": " << err_;
  }
  EXPECT_FALSE(fs::exists("/tmp/lundrove-mount-escape"));
  // This is where "../escape" would land if it were resolved from mnt_.
  EXPECT_FALSE(fs::exists(root_.file("escape")));
}

TEST_F(Mount, ADamagedArchiveShowsItsWholeEntries) {
  Bytes archive = headerBytes(12, 3 * 64);
  // The data start at 204 and their eight bytes end the file at 212. "whole" takes 204 to 208,
  // while "cut" would need 208 to 308. "also" shares its two bytes with "whole", and such an
  // overlap is no reason to leave it out.
  const std::int32_t data = 12 + 3 * 64;
  append(archive, recordBytes("whole", data, 4));
  append(archive, recordBytes("cut", data + 4, 100));
  append(archive, recordBytes("also", data, 2));
  append(archive, textBytes("abcdefgh"));
  writeFile(root_.file("d.pak"), archive);
  mountOrSkip(root_.file("d.pak"), kExitTrouble);
  EXPECT_EQ(treeContents(mnt_), (std::map<std::string, Bytes>{{"whole", textBytes("abcd")},
                                                              {"also", textBytes("ab")}}));
  EXPECT_NE(err_.find("'cut' (record 2) left out: its data are not all in the file"),
            std::string::npos)
      << err_;
}

TEST_F(Mount, ReadsFailOnceTheArchiveChanges) {
  writeFile(root_.file("a.pak"),
            engine::compactArchive({{"a", textBytes("first")}, {"b", textBytes("second")}}));
  mountOrSkip(root_.file("a.pak"));
  EXPECT_EQ(readBytes(mnt_ + "/a"), textBytes("first"));
  // Another archive under its name: opening fails.
  writeFile(root_.file("new.pak"),
            engine::compactArchive({{"a", textBytes("FIRST")}, {"b", textBytes("SECOND")}}));
  // The new archive has the same names and entry lengths, so nothing in its listing gives the
  // exchange away.
  fs::rename(root_.file("new.pak"), root_.file("a.pak"));
  // "b" has not been read before, so the kernel holds no earlier contents that could answer. The
  // check below accepts a failure at opening or at the first byte.
  std::ifstream b(mnt_ + "/b", std::ios::binary);
  EXPECT_FALSE(b.is_open() && b.get() != EOF);
}

TEST_F(Mount, AnArchiveChangedInPlaceFailsTheNextRead) {
  writeFile(root_.file("a.pak"), engine::compactArchive({{"a", patternBytes(1 << 20, 5)}}));
  mountOrSkip(root_.file("a.pak"));
  std::ifstream in(mnt_ + "/a", std::ios::binary);
  ASSERT_TRUE(in.is_open());
  std::vector<char> chunk(4096);
  ASSERT_TRUE(in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())));
  {
    // Only the end of the archive grows and the entry's own bytes stay as they were, so the read
    // must fail because the archive changed at all. The block closes the stream, which puts the
    // bytes in the file before the next read.
    std::ofstream grow(root_.file("a.pak"), std::ios::binary | std::ios::app);
    grow << "more";
  }
  // Past what the kernel may have read ahead and kept.
  in.seekg(900000);
  // 900000 + 4096 is well inside the entry's 1048576 bytes, so running into the end cannot explain
  // the failure.
  EXPECT_FALSE(in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())));
}

// This does without the Mount fixture, so it also runs where FUSE is missing.
TEST(MountCommandLine, RefusesAFolderThatIsNotThere) {
  TempFolder root;
  writeFile(root.file("a.pak"), engine::compactArchive({{"a", textBytes("x")}}));
  const RunResult r = runPak({"mount", root.file("a.pak"), root.file("absent")});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_NE(r.err.find("absent: not a folder"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(root.file("absent")));
}
#endif

// No archive is made here, so the usage status has to come from counting the operands.
TEST(MountCommandLine, NeedsExactlyOneFolder) {
  EXPECT_EQ(runPak({"mount", "a.pak"}).status, kExitUsage);
  EXPECT_EQ(runPak({"mount", "a.pak", "x", "y"}).status, kExitUsage);
}

}  // namespace
}  // namespace lundrove::cli
