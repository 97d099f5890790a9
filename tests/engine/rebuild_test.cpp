/*
 * Runs rebuildArchive() on small archives in a temporary folder and compares the result, byte by
 * byte, with an archive composed by the test helpers. A test fills an ArchiveState from an open
 * archive, added files or both, may delete rows or alter their entries, then rebuilds to a target
 * path. After a success the state must follow the new file, so several tests go on to extract or
 * rebuild from the same state. After a failure the old files and the state must be as before. The
 * expected layout is a 12-byte header, 64 bytes of directory per remaining row, then the data in
 * row order.
 */
#include "engine/rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/block_copy.h"
#include "engine/extraction.h"
#include "engine/row_source.h"
#include "tests/engine/copy_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Code = RecordingProgress::Call;

// What a failed rebuild must leave exactly as it was.
struct Snapshot {
  std::string archivePath;
  // Descriptor and identity are both kept: a handle that was closed and reopened could get the
  // same number again, and the same file could be open under another number.
  int descriptor = -1;
  system::FileIdentity handle;
  std::int32_t rowCount = 0;
  std::int32_t deletedCount = 0;
  // A copy, since the table's own rows are what a rebuild could alter.
  std::vector<EntryRow> rows;

  static Snapshot of(const ArchiveState& state) {
    Snapshot s;
    s.archivePath = state.archivePath();
    s.descriptor = state.archiveHandle().descriptor();
    // With no archive open the identity stays at its default, so two such snapshots still agree on
    // it.
    if (state.archiveHandle().isOpen()) {
      EXPECT_EQ(state.archiveHandle().identity(s.handle), 0);
    }
    s.rowCount = state.table().rowCount();
    s.deletedCount = state.table().deletedCount();
    s.rows.assign(state.table().rows().begin(), state.table().rows().end());
    return s;
  }
  // Compares all members, rows included, so that a failed rebuild that had already altered a
  // single position shows up.
  bool operator==(const Snapshot&) const = default;
};

// A case only fills the table; the loop at the end rebuilds it to out.pak, which does not exist
// before. Source archives are named src.pak, so the result is written beside them and not over
// them.
TEST(RebuildLayout, WritesHeaderDirectoryAndDataInRowOrder) {
  const std::vector<std::byte> ten = patternBytes(10, 3);
  const std::vector<std::byte> five = patternBytes(5, 9);
  const std::vector<std::byte> seven = patternBytes(7, 5);
  const struct {
    const char* label;
    // Prepares the table in `state`; files go into `folder`.
    std::function<void(ArchiveState&, const TempFolder&)> prepare;
    std::vector<std::byte> expected;
  } cases[] = {
      {"new archive from added files only",
       [&](ArchiveState& s, const TempFolder& f) {
         writeFile(f.file("a.bin"), ten);
         writeFile(f.file("b.bin"), five);
         addFile(s, f.file("a.bin"));
         addFile(s, f.file("b.bin"));
       },
       compactArchive({{"a.bin", ten}, {"b.bin", five}})},
      {"every row deleted",
       [&](ArchiveState& s, const TempFolder& f) {
         writeFile(f.file("a.bin"), ten);
         addFile(s, f.file("a.bin"));
         // With no row left the result is a bare 12-byte header whose directory starts at 12 and
         // has length 0. An archive without entries is a success, not a failure.
         removeRow(s, 0);
       },
       headerBytes(12, 0)},
      {"deleted rows leave no gap",
       [&](ArchiveState& s, const TempFolder& f) {
         writeFile(f.file("src.pak"), compactArchive({{"x", ten}, {"gone", seven}, {"y", five}}));
         openArchive(s, f.file("src.pak"));
         // Row 1 lies between the other two. Its 7 bytes of data and its 64-byte record both go,
         // so the data of "y" starts at 12 + 128 + 10 = 150.
         removeRow(s, 1);
       },
       compactArchive({{"x", ten}, {"y", five}})},
      {"directory at the end moves to 12",
       [&](ArchiveState& s, const TempFolder& f) {
         // The source keeps its directory behind the data, so the positions read from it do not
         // fit the result and have to be worked out anew.
         writeFile(f.file("src.pak"),
                   directoryAtEndArchive({{"maps/start.bsp", ten}, {"y", five}}));
         openArchive(s, f.file("src.pak"));
       },
       compactArchive({{"maps/start.bsp", ten}, {"y", five}})},
      {"archive rows and added rows mixed",
       [&](ArchiveState& s, const TempFolder& f) {
         writeFile(f.file("src.pak"), directoryAtEndArchive({{"x", ten}}));
         writeFile(f.file("c.bin"), seven);
         // The archive is opened before the file is added, so its row comes first in the table and
         // therefore in the result.
         openArchive(s, f.file("src.pak"));
         addFile(s, f.file("c.bin"));
       },
       compactArchive({{"x", ten}, {"c.bin", seven}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    auto state = emptyState();
    c.prepare(*state, folder);
    RecordingProgress progress;
    const std::string target = folder.file("out.pak");
    ASSERT_TRUE(rebuildArchive(*state, target, progress).ok());
    EXPECT_EQ(readBytes(target), c.expected);
    // The state's path moves to the target, whether the rows came from src.pak or from added files
    // alone.
    EXPECT_EQ(state->archivePath(), target);
  }
}

TEST(RebuildLayout, TwoRowsOfTenAndFiveGiveTheDocumentedPositions) {
  TempFolder folder;
  auto state = emptyState();
  writeFile(folder.file("a"), patternBytes(10));
  writeFile(folder.file("b"), patternBytes(5));
  addFile(*state, folder.file("a"));
  addFile(*state, folder.file("b"));
  RecordingProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  const std::vector<std::byte> bytes = readBytes(folder.file("out.pak"));
  // The size is 12 for the header, 2 * 64 for the directory and 10 + 5 for the data. This has to
  // be an ASSERT: the decoding below reads raw bytes up to offset 76 + 64 = 140 and would run past
  // a shorter result.
  ASSERT_EQ(bytes.size(), 155u);
  EXPECT_EQ(decodeHeader(*reinterpret_cast<const HeaderBytes*>(bytes.data())).dirLength, 128);
  // The first row's data begins right behind the directory, at 12 + 128 = 140, and the second
  // row's ten bytes later, at 150.
  EXPECT_EQ(decodeDirEntry(std::span<const std::byte, 64>(bytes.data() + 12, 64)).filePos, 140);
  EXPECT_EQ(decodeDirEntry(std::span<const std::byte, 64>(bytes.data() + 76, 64)).filePos, 150);
}

TEST(RebuildLayout, StaleNameBytesAfterTheTerminatorAreWrittenAsZero) {
  TempFolder folder;
  // Position 76 is 12 + 64, right behind the header and the one record.
  std::vector<std::byte> record = recordBytes("ab", 76, 3);
  record[3] = std::byte{'Z'};  // junk after the NUL of "ab"
  std::vector<std::byte> archive = headerBytes(12, 64);
  append(archive, record);
  append(archive, patternBytes(3));
  writeFile(folder.file("src.pak"), archive);
  auto state = emptyState();
  openArchive(*state, folder.file("src.pak"));
  RecordingProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("out.pak")), compactArchive({{"ab", patternBytes(3)}}));
}

TEST(RebuildLayout, FiftySixByteNameIsWrittenWhole) {
  TempFolder folder;
  // A 64-byte record keeps 8 bytes for the 32-bit position and length, so 56 bytes fill the name
  // field to its end. No terminating NUL is left, and code that counts on one would lose the last
  // byte or read on into the position.
  const std::string name(56, 'n');
  writeFile(folder.file("src.pak"), compactArchive({{name, patternBytes(4)}}));
  auto state = emptyState();
  openArchive(*state, folder.file("src.pak"));
  RecordingProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("out.pak")), compactArchive({{name, patternBytes(4)}}));
}

// Room is reserved for a large archive only when its rows look all there: a
// row of the open archive that claims more than the file holds makes the
// build fail, and must not first reserve what it claims (up to 2 GiB, held
// in memory on a tmpfs).
TEST(RebuildRoom, ReservedOnlyForALargeArchiveWhoseRowsAreThere) {
  // Slightly more than one kernel copy step, which the cases treat as large; 1000 bytes is the
  // small counterpart.
  const std::size_t large = kKernelCopyStep + 100;
  const struct {
    const char* label;
    std::size_t held;     // bytes the archive's one row has in the file
    std::int32_t claims;  // bytes its record says it has
    bool builds;
    bool reserved;
  } cases[] = {
      {"a large row held whole", large, static_cast<std::int32_t>(large), true, true},
      {"a small row", 1000, 1000, true, false},
      {"a large row the file lacks", 1000, static_cast<std::int32_t>(large), false, false},
      {"a row claiming 2 GiB", 1000, 0x7FFFFF00, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    std::vector<std::byte> archive = headerBytes(12, 64);
    // The record may claim more than follows it: in the last case 0x7FFFFF00 bytes from position
    // 76, while the file ends at 76 + 1000 = 1076. The failure is expected from the rebuild, not
    // from opening the archive.
    append(archive, recordBytes("row.bin", 76, c.claims));
    append(archive, patternBytes(c.held));
    writeFile(folder.file("src.pak"), archive);
    auto state = emptyState();
    openArchive(*state, folder.file("src.pak"));
    SilentProgress progress;
    // Set up after openArchive(), so that `asked` tells what the rebuild itself called.
    RefusedCalls calls({});
    const Status built = rebuildArchive(*state, folder.file("out.pak"), progress);
    EXPECT_EQ(built.ok(), c.builds);
    // The count is compared, not just whether there was a call: a second reservation would not
    // show in the bytes of the result.
    EXPECT_EQ(std::count(calls.asked.begin(), calls.asked.end(), system::FileCall::kReserve),
              c.reserved ? 1 : 0);
  }
}

// A failed rebuild leaves the target, the state and the folder as they were.
TEST(RebuildFailure, LeavesTargetStateAndFolderUntouched) {
  const struct {
    const char* label;
    // Prepares the state (already holding the open archive "old.pak" of two
    // rows) and returns the target path text.
    std::function<std::string(ArchiveState&, const TempFolder&)> prepare;
    FailureKind kind;
    // Index of the row that caused the failure, or -1 when the target path is the cause. The open
    // archive brings rows 0 and 1, so a file added by `prepare` is row 2.
    int row;
  } cases[] = {
      {"target folder missing",
       [](ArchiveState&, const TempFolder& f) { return f.file("missing/out.pak"); },
       FailureKind::kCannotCreate, -1},
      {"parent is a regular file",
       [](ArchiveState&, const TempFolder& f) { return f.file("old.pak") + "/out.pak"; },
       FailureKind::kCannotCreate, -1},
      {"added file truncated after it was added",
       [](ArchiveState& s, const TempFolder& f) {
         writeFile(f.file("add.bin"), patternBytes(100));
         addFile(s, f.file("add.bin"));
         // The table still holds the length of 100 taken when the file was added, so it is the
         // rebuild that finds only 40 bytes.
         fs::resize_file(f.file("add.bin"), 40);
         return f.file("old.pak");
       },
       FailureKind::kSourceShort, 2},
      {"added file removed after it was added",
       [](ArchiveState& s, const TempFolder& f) {
         writeFile(f.file("add.bin"), patternBytes(100));
         addFile(s, f.file("add.bin"));
         fs::remove(f.file("add.bin"));
         return f.file("old.pak");
       },
       FailureKind::kCannotOpen, 2},
      {"archive row reaching past the end of the archive",
       [](ArchiveState& s, const TempFolder& f) {
         // Row 1 is the last in the file: its 20 bytes run from 150 to the end at 170, so one byte
         // more reaches past it. The same change to row 0 would run into the data of row 1
         // instead.
         s.table().entryOf(1).fileLen += 1;
         return f.file("old.pak");
       },
       FailureKind::kSourceShort, 1},
      {"total beyond signed 32-bit positions",
       [](ArchiveState& s, const TempFolder& f) {
         writeFile(f.file("add.bin"), patternBytes(100));
         addFile(s, f.file("add.bin"));
         // Row 2 would start at 12 + 3 * 64 + 30 = 234, which fits, but end at 234 + 2147483632 =
         // 2147483866, above the signed 32-bit maximum of 2147483647.
         s.table().entryOf(2).fileLen = 0x7FFFFFF0;
         return f.file("old.pak");
       },
       FailureKind::kArchiveTooLarge, 2},
      {"archive rows claiming more than 2 GiB the archive lacks",
       [](ArchiveState& s, const TempFolder& f) {
         // Row 0 alone would still fit: 140 + 2147483392 = 2147483532. Row 1 takes the sum past
         // 32-bit positions, yet the failure expected there is the short source, because the
         // archive does not hold what its rows claim. In the case above the excess comes from an
         // added file, and the answer is kArchiveTooLarge.
         s.table().entryOf(0).fileLen = 0x7FFFFF00;
         s.table().entryOf(1).fileLen = 0x7FFFFF00;
         return f.file("old.pak");
       },
       FailureKind::kSourceShort, 1},
      {"path with a NUL",
       [](ArchiveState&, const TempFolder& f) { return f.file(std::string("bad\0.pak", 8)); },
       FailureKind::kNameNotRepresentable, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const std::vector<std::byte> old =
        compactArchive({{"x", patternBytes(10)}, {"y", patternBytes(20)}});
    writeFile(folder.file("old.pak"), old);
    auto state = emptyState();
    openArchive(*state, folder.file("old.pak"));
    const std::string target = c.prepare(*state, folder);
    // Names and snapshot are taken after `prepare`, which may add or remove files and edit the
    // table, so that only changes made by the rebuild count.
    const std::vector<std::string> namesBefore = folderNames(folder.path());
    const Snapshot before = Snapshot::of(*state);

    RecordingProgress progress;
    const Status status = rebuildArchive(*state, target, progress);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().kind, c.kind);
    EXPECT_EQ(status.failure().row, c.row);
    EXPECT_EQ(readBytes(folder.file("old.pak")), old);
    EXPECT_EQ(folderNames(folder.path()), namesBefore);
    EXPECT_TRUE(Snapshot::of(*state) == before);
  }
}

TEST(RebuildFailure, TooLargeTotalIsRefusedBeforeAnythingIsWritten) {
  TempFolder folder;
  writeFile(folder.file("a"), patternBytes(4));
  auto state = emptyState();
  for (int i = 0; i < 3; ++i) {
    addFile(*state, folder.file("a"));
    // Each row claims 805306368 bytes. Two of them stay below 2147483647; the third brings the sum
    // to 2415919104. The file really holds 4 bytes, so the refusal has to come from the lengths in
    // the table and not from reading a source.
    state->table().entryOf(i).fileLen = 0x30000000;
  }
  RecordingProgress progress;
  const Status status = rebuildArchive(*state, folder.file("out.pak"), progress);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.failure().kind, FailureKind::kArchiveTooLarge);
  // Not even the begin call is made, so no end call is due either, unlike in
  // FailureAfterBeginStillEnds.
  EXPECT_TRUE(progress.calls.empty());
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"a"});
}

TEST(RebuildFailure, FullDiskLeavesTheOldArchiveByteIdentical) {
  LUNDROVE_POSIX_ONLY(kNeedsFileSizeLimit);
#if !defined(_WIN32)
  TempFolder folder;
  const std::vector<std::byte> old = compactArchive({{"x", patternBytes(1000)}});
  writeFile(folder.file("old.pak"), old);
  writeFile(folder.file("big.bin"), patternBytes(256 * 1024));

  // A limit on the file size plays the full disk. The new archive would hold more than 256 KiB, so
  // writing it passes the limit of 64 KiB and fails with EFBIG. The old one, 12 + 64 + 1000 = 1076
  // bytes, is far below the limit.
  EXPECT_TRUE(holdsUnderFileSizeLimit(64 * 1024, [&] {
    auto state = emptyState();
    // The steps run from left to right and stop at the first failure. `ready` is part of the
    // returned value, so a setup that failed cannot pass for the expected write failure.
    const bool ready = checkArchive(*state, folder.file("old.pak")).ok() &&
                       loadDirectory(*state).status.ok() &&
                       addExternalFile(*state, folder.file("big.bin"), "big.bin").ok();
    state->setArchivePath(folder.file("old.pak"));
    SilentProgress progress;
    const Status status = rebuildArchive(*state, folder.file("old.pak"), progress);
    return ready && !status.ok() && status.failure().kind == FailureKind::kWriteFailed &&
           status.failure().osError == EFBIG && state->archivePath() == folder.file("old.pak");
  }));
  // Checked on the files themselves once the limited call is over. The listing also shows that the
  // partly written output is gone.
  EXPECT_EQ(readBytes(folder.file("old.pak")), old);
  EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"big.bin", "old.pak"}));
#endif
}

// The path says where to write, the open handle where the archive's rows are read. Both files have
// a row "x" of the same size, so reading the wrong one would give wrong bytes and no error.
TEST(RebuildSources, ArchiveRowsComeFromTheOpenArchiveWhateverThePathSays) {
  TempFolder folder;
  const std::vector<std::byte> loaded = compactArchive({{"x", patternBytes(10, 1)}});
  const std::vector<std::byte> other = compactArchive({{"x", patternBytes(10, 200)}});
  writeFile(folder.file("a.pak"), loaded);
  writeFile(folder.file("b.pak"), other);
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  RecordingProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("b.pak"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("b.pak")), loaded);
  EXPECT_EQ(readBytes(folder.file("a.pak")), loaded);
  EXPECT_EQ(state->archivePath(), folder.file("b.pak"));
}

// The old archive has 12 + 128 + 15 = 155 bytes, the new one 12 + 192 + 15 + 155 = 374. This works
// only if the old content stays readable until the added row has been copied.
TEST(RebuildSources, ArchiveAddedIntoItselfStoresItsOldBytes) {
  TempFolder folder;
  const std::vector<std::byte> old =
      compactArchive({{"x", patternBytes(10)}, {"y", patternBytes(5)}});
  writeFile(folder.file("a.pak"), old);
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  addFile(*state, folder.file("a.pak"));
  RecordingProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("a.pak"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("a.pak")),
            compactArchive({{"x", patternBytes(10)}, {"y", patternBytes(5)}, {"a.pak", old}}));
}

// An added row whose file is the rebuild's target (the archive added into
// itself, or the path box changed to an added file's path) has its bytes in
// the new archive only: its path now names the new file. Later extractions
// and rebuilds must still give the bytes it was added with.
TEST(RebuildSources, AddedRowWhoseFileWasReplacedByTheRebuildKeepsItsBytes) {
  const std::vector<std::byte> x = patternBytes(10, 1);
  const std::vector<std::byte> added = patternBytes(9, 4);
  const struct {
    const char* label;
    const char* addedFile;  // the file added, then rebuilt over
    bool throughLink;       // the target is reached through a symbolic link
  } cases[] = {
      {"archive added into itself", "a.pak", false},
      {"path box changed to an added file", "b.bin", false},
      {"added file rebuilt over through a link", "b.bin", true},
  };
  for (const auto& c : cases) {
    if (c.throughLink && !kSymlinksAvailable) {
      continue;
    }
    SCOPED_TRACE(c.label);
    TempFolder folder;
    writeFile(folder.file("a.pak"), compactArchive({{"x", x}}));
    writeFile(folder.file("b.bin"), added);
    auto state = emptyState();
    openArchive(*state, folder.file("a.pak"));
    std::string addedPath = folder.file(c.addedFile);
    if (c.throughLink) {
      // The row's source and the rebuild's target are now both the link, while the file that gets
      // replaced is the one behind it.
      fs::create_symlink(addedPath, folder.file("link"));
      addedPath = folder.file("link");
    }
    // Read before the rebuild, because afterwards the path leads to the new archive. That makes 12
    // + 64 + 10 = 86 bytes for a.pak and 9 for b.bin.
    const std::vector<std::byte> addedBytes = readBytes(addedPath);
    addFile(*state, addedPath, "added");
    const std::vector<std::byte> expected = compactArchive({{"x", x}, {"added", addedBytes}});

    RecordingProgress progress;
    ASSERT_TRUE(rebuildArchive(*state, addedPath, progress).ok());
    ASSERT_EQ(readBytes(addedPath), expected);

    // Row 1 is the added row. Taken from its path, it would now give the whole new archive instead
    // of the bytes it was added with.
    const ExtractionReport one = extractRow(*state, 1, folder.file("added.out"), progress);
    EXPECT_TRUE(one.ok());
    EXPECT_EQ(readBytes(folder.file("added.out")), addedBytes);
    // Reading the row from its path here would put the archive inside itself and make it grow with
    // each rebuild; the unchanged bytes rule that out.
    ASSERT_TRUE(rebuildArchive(*state, addedPath, progress).ok());
    EXPECT_EQ(readBytes(addedPath), expected);
    ASSERT_TRUE(rebuildArchive(*state, folder.file("copy.pak"), progress).ok());
    EXPECT_EQ(readBytes(folder.file("copy.pak")), expected);
  }
}

// A deleted added row whose file a rebuild replaced has no data left.
TEST(RebuildSources, DeletedAddedRowWhoseFileWasReplacedHasNoData) {
  TempFolder folder;
  writeFile(folder.file("b.bin"), patternBytes(9, 4));
  writeFile(folder.file("c.bin"), patternBytes(5, 2));
  auto state = emptyState();
  addFile(*state, folder.file("b.bin"));
  addFile(*state, folder.file("c.bin"));
  // The deleted row stays in the table as row 0 but is not written, so the archive that replaces
  // b.bin holds only c.bin.
  removeRow(*state, 0);
  RecordingProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("b.bin"), progress).ok());
  const ExtractionReport report = extractRow(*state, 0, folder.file("b.out"), progress);
  ASSERT_EQ(report.failures.size(), 1u);
  // The row's path can still be opened, but it now holds the archive. The row has to report that
  // its data is gone and must not hand out those bytes, nor leave an output behind.
  EXPECT_EQ(report.failures[0].kind, FailureKind::kNoArchiveData);
  EXPECT_FALSE(fs::exists(folder.file("b.out")));
}

TEST(RebuildSources, TableFollowsTheNewFileAndASecondRebuildIsCorrect) {
  TempFolder folder;
  const std::vector<std::byte> x = patternBytes(10, 1);
  const std::vector<std::byte> y = patternBytes(6, 2);
  const std::vector<std::byte> z = patternBytes(3, 3);
  writeFile(folder.file("a.pak"), directoryAtEndArchive({{"gone", z}, {"x", x}, {"y", y}}));
  writeFile(folder.file("add.bin"), z);
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  // A deleted row keeps its place in the table, so the indices used below are 0 for "gone", 1 for
  // "x", 2 for "y" and 3 for "add.bin".
  removeRow(*state, 0);
  addFile(*state, folder.file("add.bin"));
  const std::vector<std::byte> expected = compactArchive({{"x", x}, {"y", y}, {"add.bin", z}});

  RecordingProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("a.pak"), progress).ok());
  ASSERT_EQ(readBytes(folder.file("a.pak")), expected);
  // Three remaining rows put "x" at 12 + 192 = 204 and "y" ten bytes later at 214. Row 3 still
  // names its own file, which this rebuild did not replace.
  EXPECT_EQ(state->table().rows()[1].entry.filePos, 12 + 3 * 64);
  EXPECT_EQ(state->table().rows()[2].entry.filePos, 12 + 3 * 64 + 10);
  EXPECT_EQ(sourceText(state->table().rows()[3]), folder.file("add.bin"));

  // The rows now read the new file at their new places.
  ASSERT_TRUE(extractRow(*state, 2, folder.file("y.out"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("y.out")), y);

  // A deleted archive row has no data left anywhere.
  const ExtractionReport gone = extractRow(*state, 0, folder.file("gone.out"), progress);
  ASSERT_EQ(gone.failures.size(), 1u);
  EXPECT_EQ(gone.failures[0].kind, FailureKind::kNoArchiveData);
  EXPECT_FALSE(fs::exists(folder.file("gone.out")));

  // This run reads the file that the first one wrote and then replaces it. With positions left
  // over from the first source, whose directory was at the end, it would copy the wrong bytes.
  ASSERT_TRUE(rebuildArchive(*state, folder.file("a.pak"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("a.pak")), expected);
  ASSERT_TRUE(rebuildArchive(*state, folder.file("copy.pak"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("copy.pak")), expected);
}

// Temporaries an interrupted run left for this target go once the new file is
// in place; look-alikes, other targets' temporaries and links stay.
TEST(RebuildSources, LeftoverTemporaryFilesAreRemovedAfterASuccess) {
  TempFolder folder;
  writeFile(folder.file("a"), patternBytes(8));
  // Both carry the target's prefix and six letters or digits. Of the names kept, "notes" has only
  // five, the second belongs to another target, and the third fits by its name but is not a
  // regular file.
  const std::vector<std::string> leftovers = {".out.pak.lundrove-AAAAAA",
                                              ".out.pak.lundrove-zz09zz"};
  const std::vector<std::string> kept = {".out.pak.lundrove-notes", ".other.pak.lundrove-AAAAAA",
                                         ".out.pak.lundrove-BBBBBB"};
  for (const std::string& name : leftovers) {
    writeFile(folder.file(name), patternBytes(3));
  }
  writeFile(folder.file(kept[0]), patternBytes(3));
  writeFile(folder.file(kept[1]), patternBytes(3));
  if (kSymlinksAvailable) {
    // The link leads to a source of this rebuild; the last check shows that this file was not
    // harmed through it.
    fs::create_symlink(folder.file("a"), folder.file(kept[2]));
  } else {
    fs::create_directory(folder.file(kept[2]));  // as little a regular file
  }
  auto state = emptyState();
  addFile(*state, folder.file("a"));
  RecordingProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("out.pak")), compactArchive({{"a", patternBytes(8)}}));
  EXPECT_EQ(folderNames(folder.path()),
            (std::vector<std::string>{".other.pak.lundrove-AAAAAA", ".out.pak.lundrove-BBBBBB",
                                      ".out.pak.lundrove-notes", "a", "out.pak"}));
  EXPECT_EQ(readBytes(folder.file("a")), patternBytes(8));
}

// A failed rebuild removes nothing but its own temporary file.
TEST(RebuildSources, LeftoverTemporaryFilesStayWhenTheRebuildFails) {
  TempFolder folder;
  writeFile(folder.file(".out.pak.lundrove-AAAAAA"), patternBytes(3));
  auto state = emptyState();
  writeFile(folder.file("a"), patternBytes(8));
  addFile(*state, folder.file("a"));
  // With its source gone the rebuild fails. The listing then has neither an out.pak nor a new
  // temporary, and the older one is still there.
  fs::remove(folder.file("a"));
  RecordingProgress progress;
  EXPECT_FALSE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{".out.pak.lundrove-AAAAAA"}));
}

TEST(RebuildProgress, ReportsBeginTotalCumulativeBlocksAndEnd) {
  TempFolder folder;
  // Two full blocks and a rest of 123 bytes, so "big" is reported in three steps and "a" in one.
  const std::size_t big = kCopyBlockSize * 2 + 123;
  writeFile(folder.file("a"), patternBytes(10));
  writeFile(folder.file("big"), patternBytes(big));
  auto state = emptyState();
  addFile(*state, folder.file("a"));
  addFile(*state, folder.file("big"));
  RecordingProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  // Only the data of the rows counts, not the header or the directory. The values are running
  // totals over both rows, so the block steps of "big" start from the 10 bytes of "a".
  const auto total = static_cast<std::uint32_t>(10 + big);
  const std::vector<Code> expected = {
      begun(total),
      advancedTo(10),
      advancedTo(static_cast<std::uint32_t>(10 + kCopyBlockSize)),
      advancedTo(static_cast<std::uint32_t>(10 + 2 * kCopyBlockSize)),
      advancedTo(total),
      ended(),
  };
  EXPECT_EQ(progress.calls, expected);
}

TEST(RebuildProgress, FailureAfterBeginStillEnds) {
  TempFolder folder;
  writeFile(folder.file("a"), patternBytes(10));
  auto state = emptyState();
  addFile(*state, folder.file("a"));
  fs::resize_file(folder.file("a"), 4);
  RecordingProgress progress;
  ASSERT_FALSE(rebuildArchive(*state, folder.file("out.pak"), progress).ok());
  // The total of 10 is the length stored when the file was added. The 4 bytes still there are
  // reported before the shortage stops the copy, and the end call follows although the rebuild
  // fails.
  const std::vector<Code> expected = {begun(10), advancedTo(4), ended()};
  EXPECT_EQ(progress.calls, expected);
}

}  // namespace
}  // namespace lundrove::engine
