// What a rebuild does to the file it replaces and to what stands beside it:
// permissions, links, another rebuild of the same file, sources that changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/output_file.h"
#include "engine/rebuild.h"
#include "engine/row_source.h"
#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;

std::uint32_t permissionBits(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return static_cast<std::uint32_t>(st.st_mode) & 0777u;
}

// A state with the one added file "a" (8 bytes) in `folder`.
std::unique_ptr<ArchiveState> oneAddedFile(const TempFolder& folder) {
  writeFile(folder.file("a"), patternBytes(8));
  auto state = emptyState();
  addFile(*state, folder.file("a"));
  return state;
}

// The new archive keeps the old one's permissions; one its owner may not
// write is not replaced, and the failure says why.
TEST(RebuildTarget, KeepsTheOldArchivesPermissionsAndLeavesAReadOnlyOne) {
  const struct {
    std::uint32_t bits;
    bool replaced;
  } cases[] = {{0600, true}, {0640, true}, {0666, true}, {0444, false}, {0500, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    TempFolder folder;
    auto state = oneAddedFile(folder);
    const Bytes old = patternBytes(30, 5);
    writeFile(folder.file("out.pak"), old);
    fs::permissions(folder.file("out.pak"), static_cast<fs::perms>(c.bits));
    SilentProgress progress;
    const Status status = rebuildArchive(*state, folder.file("out.pak"), progress);
    EXPECT_EQ(permissionBits(folder.file("out.pak")), c.bits);
    if (c.replaced) {
      EXPECT_TRUE(status.ok());
      EXPECT_EQ(readBytes(folder.file("out.pak")), compactArchive({{"a", patternBytes(8)}}));
    } else {
      EXPECT_EQ(status.failure().kind, FailureKind::kReadOnly);
      EXPECT_EQ(status.failure().path, folder.file("out.pak"));
      EXPECT_EQ(readBytes(folder.file("out.pak")), old);
      EXPECT_FALSE(state->archiveHandle().isOpen());
    }
    EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"a", "out.pak"}));
  }
}

// A folder that cannot be synced once the new archive is renamed into it:
// the archive stands complete, and the failure says so rather than that the
// old one was kept. The path given may be the state's own (as lundrove-pak
// gives it), which the rebuild replaces: the failure names it all the same.
TEST(RebuildTarget, AFolderThatCannotBeSyncedAfterTheRenameIsToldAsSuch) {
  for (const bool ownPath : {false, true}) {
    SCOPED_TRACE(ownPath);
    TempFolder folder;
    auto state = oneAddedFile(folder);
    writeFile(folder.file("out.pak"), patternBytes(30, 5));
    state->setArchivePath(folder.file("out.pak"));
    const std::string given = folder.file("out.pak");
    int syncs = 0;
    system::setFileCallHook([&syncs](system::FileCall call) {
      // The file's own sync comes first, the folder's after the rename.
      return call == system::FileCall::kSync && ++syncs == 2 ? EIO : 0;
    });
    SilentProgress progress;
    const Status status =
        rebuildArchive(*state, ownPath ? std::string_view(state->archivePath()) : given, progress);
    system::setFileCallHook({});
    EXPECT_EQ(status.failure().kind, FailureKind::kNotDurable);
    EXPECT_EQ(status.failure().osError, EIO);
    EXPECT_EQ(status.failure().path, given);
    EXPECT_EQ(readBytes(folder.file("out.pak")), compactArchive({{"a", patternBytes(8)}}));
    EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"a", "out.pak"}));
  }
}

// Through a link, the file the link names is rebuilt in its own folder and
// the link stays as it was.
TEST(RebuildTarget, ThroughALinkTheLinkedFileIsRebuiltAndTheLinkKept) {
  const struct {
    const char* label;
    bool relative;
    bool chained;
  } cases[] = {
      {"absolute link", false, false},
      {"relative link", true, false},
      {"link to a link", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    auto state = oneAddedFile(folder);
    fs::create_directory(folder.file("real"));
    fs::create_directory(folder.file("links"));
    writeFile(folder.file("real/data.pak"), patternBytes(30, 5));
    const std::string linked = c.relative ? "../real/data.pak" : folder.file("real/data.pak");
    std::string link = folder.file("links/data.pak");
    fs::create_symlink(linked, link);
    if (c.chained) {
      fs::create_symlink("data.pak", folder.file("links/again.pak"));
      link = folder.file("links/again.pak");
    }
    SilentProgress progress;
    ASSERT_TRUE(rebuildArchive(*state, link, progress).ok());
    EXPECT_TRUE(fs::is_symlink(folder.file("links/data.pak")));
    EXPECT_EQ(fs::read_symlink(folder.file("links/data.pak")).string(), linked);
    EXPECT_EQ(readBytes(folder.file("real/data.pak")), compactArchive({{"a", patternBytes(8)}}));
    EXPECT_EQ(folderNames(folder.file("real")), std::vector<std::string>{"data.pak"});
    EXPECT_EQ(state->archivePath(), link);
  }
}

// A link that names nothing yet: the file it names is created.
TEST(RebuildTarget, ALinkToNothingGetsItsFileCreated) {
  TempFolder folder;
  auto state = oneAddedFile(folder);
  fs::create_symlink("new.pak", folder.file("link.pak"));
  SilentProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("link.pak"), progress).ok());
  EXPECT_TRUE(fs::is_symlink(folder.file("link.pak")));
  EXPECT_EQ(readBytes(folder.file("new.pak")), compactArchive({{"a", patternBytes(8)}}));
}

// Another rebuild of the same file, still writing, holds its temporary
// locked: the clean-up after this rebuild leaves it, and removes only what no
// running program holds.
TEST(RebuildTarget, TheCleanUpLeavesATemporaryThatAnotherRebuildIsWriting) {
  TempFolder folder;
  auto state = oneAddedFile(folder);
  writeFile(folder.file(".out.pak.lundrove-AAAAAA"), patternBytes(3));
  writeFile(folder.file(".out.pak.lundrove-BBBBBB"), patternBytes(3));
  system::File held;
  ASSERT_EQ(held.openRead(folder.file(".out.pak.lundrove-BBBBBB")), 0);
  ASSERT_EQ(held.tryLock(), 0);
  SilentProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  EXPECT_EQ(folderNames(folder.path()),
            (std::vector<std::string>{".out.pak.lundrove-BBBBBB", "a", "out.pak"}));

  // Two rebuilds in turn, each while the other's temporary is open.
  OutputFile other;
  ASSERT_EQ(other.createFor(folder.file("out.pak")), 0);
  ASSERT_TRUE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  EXPECT_TRUE(fs::exists(other.tempPath()));
  ASSERT_EQ(other.file().writeAll(patternBytes(4)), 0);
  EXPECT_EQ(other.commitReplacing(), 0);
}

// A source replaced by a pipe or a device after it was added: the rebuild
// stops at once with that row, and the old archive stays.
TEST(RebuildTarget, ASourceThatBecameAPipeOrADeviceStopsTheRebuildAtOnce) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "device");
    TempFolder folder;
    auto state = oneAddedFile(folder);
    fs::remove(folder.file("a"));
    if (pipe) {
      ASSERT_EQ(::mkfifo(folder.file("a").c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", folder.file("a"));
    }
    writeFile(folder.file("out.pak"), patternBytes(30, 5));
    SilentProgress progress;
    const Status status = rebuildArchive(*state, folder.file("out.pak"), progress);
    EXPECT_EQ(status.failure().kind, FailureKind::kCannotOpen);
    EXPECT_EQ(status.failure().row, 0);
    EXPECT_EQ(status.failure().path, folder.file("a"));
    EXPECT_EQ(readBytes(folder.file("out.pak")), patternBytes(30, 5));
    EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"a", "out.pak"}));
  }
}

// A row of no bytes needs no data, wherever its position points: it is
// rebuilt as an empty entry.
TEST(RebuildSources, AnEmptyArchiveRowWithAPositionOutsideTheFileIsRebuilt) {
  for (const std::int32_t position : {-5, 100000, INT32_MIN}) {
    SCOPED_TRACE(position);
    TempFolder folder;
    std::vector<std::byte> archive = headerBytes(12, 128);
    append(archive, recordBytes("empty.dat", position, 0));
    append(archive, recordBytes("b", 12 + 128, 3));
    append(archive, patternBytes(3));
    writeFile(folder.file("a.pak"), archive);
    auto state = emptyState();
    openArchive(*state, folder.file("a.pak"));
    SilentProgress progress;
    ASSERT_TRUE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
    EXPECT_EQ(readBytes(folder.file("out.pak")),
              compactArchive({{"empty.dat", {}}, {"b", patternBytes(3)}}));
  }
}

// Restores the current folder at the end.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

// A file whose path begins with "@" is a file, never the archive: a relative
// path is made absolute when it is added, and only a lone "@" marks a row of
// the open archive.
TEST(RebuildSources, AFileWhosePathBeginsWithTheMarkerIsReadFromThatFile) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({{"old", patternBytes(6, 4)}}));
  writeFile(folder.file("@x.bin"), patternBytes(5, 2));
  writeFile(folder.file("@"), patternBytes(4, 3));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  {
    InFolder inside(folder.path());
    addFile(*state, "@x.bin");
    addFile(*state, "@");
  }
  EXPECT_EQ(sourceText(state->table().rows()[1]), folder.file("@x.bin"));
  EXPECT_EQ(sourceText(state->table().rows()[2]), folder.file("@"));
  EXPECT_TRUE(isArchiveRow(state->table().rows()[0]));
  EXPECT_FALSE(isArchiveRow(state->table().rows()[1]));

  SilentProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("out.pak")), compactArchive({{"old", patternBytes(6, 4)},
                                                               {"@x.bin", patternBytes(5, 2)},
                                                               {"@", patternBytes(4, 3)}}));

  // A source text that only begins with the marker is not the archive.
  EntryRow row;
  row.source = EntrySource::file("@x");
  EXPECT_FALSE(isArchiveRow(row));
}

}  // namespace
}  // namespace lundrove::engine
