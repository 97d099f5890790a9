/*
 * Checks how rows are added to, deleted from and cleared out of an archive's entry table, and what
 * a refused edit leaves behind. Each test starts from a real three-file archive written to a
 * temporary folder and loaded through the reader, so rows 0 to 2 come from the archive and the
 * first added file lands on row 3. Edits go through free functions that take the shared state, and
 * the tests then read the table back for row counts, names, sources and failure kinds. Deleting
 * marks a row and keeps its index, while clearing and resetting drop the rows altogether.
 */
#include "engine/entry_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive_reader.h"
#include "engine/row_source.h"
#include "system/file.h"
#include "tests/engine/archive_fixture.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;

// A table loaded from a three-file archive, plus a folder for added files.
class EntryEdits : public ::testing::Test {
 protected:
  // The steps depend on each other: the file must exist before it is checked, and it is checked
  // before its directory is loaded. A fatal assertion here makes GoogleTest skip the test body, so
  // no test runs on a half-loaded table.
  void SetUp() override {
    state = std::make_unique<ArchiveState>();
    resetArchive(*state);
    // The directory follows the 12-byte header and takes 3 * 64 = 192 bytes, so file data starts
    // at 204. Each file holds one byte of "123", which gives the positions 204, 205 and 206.
    // Adding a record here shifts all of them by 64.
    std::vector<std::byte> content = headerBytes(12, 3 * 64);
    append(content, recordBytes("one.txt", 204, 1));
    append(content, recordBytes("two.txt", 205, 1));
    append(content, recordBytes("three.txt", 206, 1));
    append(content, textBytes("123"));
    const std::string path = folder.file("a.pak");
    writeFile(path, content);
    state->setArchivePath(path);
    ASSERT_TRUE(checkArchive(*state, path).ok());
    ASSERT_TRUE(loadDirectory(*state).status.ok());
  }

  // Writes a small file and returns its path.
  std::string external(std::string_view name, std::string_view content = "data") {
    const std::string path = folder.file(name);
    writeFile(path, textBytes(content));
    return path;
  }

  // Goes over every row without looking at `inUse`, so the names of deleted rows are included, in
  // table order.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const EntryRow& row : state->table().rows()) {
      out.emplace_back(entryName(row.entry));
    }
    return out;
  }

  // Declared before `state` so that it is destroyed after it: the state and the archive handle it
  // holds go first.
  TempFolder folder;
  std::unique_ptr<ArchiveState> state;
};

TEST_F(EntryEdits, CountsFollowDeletesAndAdds) {
  EXPECT_EQ(state->table().liveCount(), 3);
  EXPECT_TRUE(deleteRow(*state, 1));
  EXPECT_EQ(state->table().liveCount(), 2);
  const AddResult added = addExternalFile(*state, external("new.txt"), "new.txt");
  ASSERT_TRUE(added.ok());
  // The freed row 1 is not reused. The new file goes behind the three loaded rows, giving 4 rows,
  // of which 1 is deleted and 3 are live.
  EXPECT_EQ(added.row, 3);
  EXPECT_EQ(state->table().liveCount(), 3);
  EXPECT_EQ(state->table().rowCount(), 4);
  EXPECT_EQ(state->table().deletedCount(), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"one.txt", "two.txt", "three.txt", "new.txt"}));
}

TEST_F(EntryEdits, DeleteChangesOnlyALiveRow) {
  EXPECT_TRUE(deleteRow(*state, 2));
  // A copy taken after the delete, so the refused deletes below cannot change what the row is
  // compared with.
  const EntryRow kept = state->table().row(2);
  const struct {
    const char* label;
    int index;
  } cases[] = {
      {"already deleted", 2},          {"no selection", -1}, {"past the last row", 3},
      {"far past the table", 1 << 30}, {"far negative", -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(deleteRow(*state, c.index));
    EXPECT_EQ(state->table().deletedCount(), 1);
    EXPECT_EQ(state->table().rowCount(), 3);
  }
  // The deleted row keeps its entry and source.
  EXPECT_EQ(state->table().row(2), (EntryRow{kept.entry, 0, EntrySource::archive()}));
  EXPECT_EQ(state->table().row(2).entry.filePos, 206);
}

TEST_F(EntryEdits, AddedRowHoldsSizeTitleAndPath) {
  const std::string path = external("big name.dat", "0123456789");
  const std::string title(60, 't');  // stored as its first 56 bytes
  ASSERT_TRUE(addExternalFile(*state, path, title).ok());
  const EntryRow& row = state->table().row(3);
  EXPECT_EQ(row.inUse, 1);
  EXPECT_EQ(row.entry.fileLen, 10);
  EXPECT_EQ(entryName(row.entry), std::string(56, 't'));
  EXPECT_EQ(row.source.text(), path);

  ASSERT_TRUE(addExternalFile(*state, path, "short").ok());
  const EntryRow& second = state->table().row(4);
  EXPECT_EQ(entryName(second.entry), "short");
  // Starts at 5, the length of "short": the rest of the fixed-size name field must be zero, not
  // just the one byte that ends the name.
  for (std::size_t i = 5; i < kNameSize; ++i) {
    EXPECT_EQ(second.entry.name[i], '\0') << i;
  }
}

TEST_F(EntryEdits, TheSameFileTwiceGivesTwoRows) {
  const std::string path = external("same.txt");
  ASSERT_TRUE(addExternalFile(*state, path, "same.txt").ok());
  ASSERT_TRUE(addExternalFile(*state, path, "same.txt").ok());
  EXPECT_EQ(state->table().rowCount(), 5);
  // Equality covers the whole row, so adding a file again neither merges with nor alters the first
  // row.
  EXPECT_EQ(state->table().row(3), state->table().row(4));
}

TEST_F(EntryEdits, RefusedAddsChangeNothing) {
  fs::create_directory(folder.file("dir"));
  const std::string huge = folder.file("huge.bin");
  writeFile(huge, {});
  // The limit is exclusive: a file of exactly this size is already refused.
  fs::resize_file(huge, kMaxExternalFileSize);  // sparse: no disk space used
  const std::string hugePlus = folder.file("huge4g.bin");
  writeFile(hugePlus, {});
  fs::resize_file(hugePlus, (std::uint64_t{1} << 32) + 5);  // low 32 bits would read 5
  const std::string longPath = folder.path() + "/" + std::string(300, 'l');
  const std::string plain = external("plain");

  const struct {
    const char* label;
    std::string path;
    FailureKind kind;
  } cases[] = {
      {"missing file", folder.file("missing"), FailureKind::kCannotOpen},
      {"parent is a file", plain + "/child", FailureKind::kCannotOpen},
      {"a folder", folder.file("dir"), FailureKind::kCannotOpen},
      {"2 GiB", huge, FailureKind::kFileTooLarge},
      {"4 GiB and 5 bytes", hugePlus, FailureKind::kFileTooLarge},
      {"name longer than the file system takes", longPath, FailureKind::kCannotOpen},
      {"embedded NUL", std::string("a\0b", 3), FailureKind::kNameNotRepresentable},
  };
  // Copied by value, since a view of the live table would change along with it and hide a
  // difference.
  const std::vector<EntryRow> before(state->table().rows().begin(), state->table().rows().end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const AddResult added = addExternalFile(*state, c.path, "title");
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.status.failure().kind, c.kind);
    EXPECT_EQ(added.status.failure().path, c.path);
    EXPECT_EQ(added.row, -1);
    // The four-iterator form compares lengths too, so a row appended by a refused add fails here
    // even if the first three are intact.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), state->table().rows().begin(),
                           state->table().rows().end()));
  }
}

// A file added as one found by a walk is that file or nothing: another file
// at its path, when added or when the row is read, is refused.
TEST_F(EntryEdits, AFileAddedAsOneFoundIsThatFileOrNothing) {
  const std::string path = external("found.txt", "found");
  system::FileIdentity found;
  ASSERT_EQ(system::identityOf(path, found), 0);
  const std::string other = external("other.txt", "other");
  system::FileIdentity otherId;
  ASSERT_EQ(system::identityOf(other, otherId), 0);

  // The path is right but the identity belongs to the other file, so the add must fail on identity
  // alone and leave the three loaded rows.
  Status status = addExternalFile(*state, path, "found.txt", otherId).status;
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.failure().kind, FailureKind::kSourceReplaced);
  EXPECT_EQ(state->table().rowCount(), 3);

  ASSERT_TRUE(addExternalFile(*state, path, "found.txt", found).ok());
  {
    RowSourceFile source;  // closed again before the path changes
    EXPECT_FALSE(openRowSource(*state, 3, source).has_value());
  }
  // The rename replaces the file at `path`, so the row's stored path still opens something. Only
  // the identity kept with the row from the add can tell the two apart.
  fs::rename(other, path);  // another file now stands at the path
  RowSourceFile replaced;
  const std::optional<Failure> refused = openRowSource(*state, 3, replaced);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->kind, FailureKind::kSourceReplaced);
  EXPECT_EQ(refused->row, 3);
}

// Paths are the system's own: any character it takes, of any length it
// takes, is kept as given.
TEST_F(EntryEdits, PathsOfAnyCharacterAndLengthAreKeptAsGiven) {
  std::string deep = folder.path();
  // Each round adds 61 characters, so the path passes 300 while every folder name stays at 60,
  // short enough for a single entry.
  while (deep.size() < 300) {
    deep += "/" + std::string(60, 'd');
  }
  fs::create_directories(deep);
  const struct {
    const char* label;
    std::string path;
  } cases[] = {
      {"Greek", folder.file("\xCE\xA9.txt")},
      {"Polish", folder.file("\xC5\x82ukasz.txt")},
      {"Chinese", folder.file("\xE6\xBC\xA2.txt")},
      {"more than 300 characters", deep + "/long.txt"},
#ifndef _WIN32
      {"Windows-1252 bytes, no UTF-8", folder.file("caf\xE9.txt")},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(c.path, textBytes("x"));
    const AddResult added = addExternalFile(*state, c.path, "t");
    ASSERT_TRUE(added.ok()) << static_cast<int>(added.status.failure().kind);
    EXPECT_EQ(state->table().row(added.row).source.text(), c.path);
  }
}

// The window's 8000 rows are no limit of the table: it grows to what the
// format can address.
TEST_F(EntryEdits, TheTableTakesRowsPastTheWindowsLimit) {
  const std::string path = external("one");
  // Drops the three loaded rows so that the count starts at zero and the last added row is kRows -
  // 1.
  clearAll(*state);
  constexpr int kRows = 8001;
  for (int i = 0; i < kRows; ++i) {
    ASSERT_TRUE(addExternalFile(*state, path, "one").ok()) << i;
  }
  EXPECT_EQ(state->table().rowCount(), kRows);
  EXPECT_EQ(state->table().liveCount(), kRows);
  EXPECT_EQ(state->table().row(kRows - 1).source.text(), path);
  EXPECT_FALSE(state->table().full());
  // The 12-byte header and 64 bytes per row must fit a signed 32-bit value: 33554431 rows take
  // 2147483596 bytes, and one more would pass 2147483647.
  EXPECT_EQ(kMaxTableRows, (0x7FFFFFFF - 12) / 64);
}

TEST_F(EntryEdits, ClearAllEmptiesTheTableAndTheNextAddIsRowZero) {
  EXPECT_TRUE(deleteRow(*state, 0));
  clearAll(*state);
  EXPECT_EQ(state->table().rowCount(), 0);
  // The deleted count has to fall with the rows, or the live count after the next add would be off
  // by one.
  EXPECT_EQ(state->table().deletedCount(), 0);
  const AddResult added = addExternalFile(*state, external("n.txt"), "n.txt");
  ASSERT_TRUE(added.ok());
  EXPECT_EQ(added.row, 0);
  EXPECT_EQ(names(), std::vector<std::string>{"n.txt"});
  EXPECT_EQ(state->table().liveCount(), 1);
}

TEST_F(EntryEdits, ResetRemovesEveryRowAndTheHeaderButNotTheHandle) {
  // With an added row and a deleted one in place, the reset has to clear more than freshly loaded
  // rows.
  ASSERT_TRUE(addExternalFile(*state, external("e"), "e").ok());
  EXPECT_TRUE(deleteRow(*state, 0));
  resetArchive(*state);
  EXPECT_EQ(state->readHeader().magic, (std::array<char, 4>{}));
  EXPECT_EQ(state->readHeader().dirLength, 0);
  EXPECT_EQ(state->table().rowCount(), 0);
  EXPECT_EQ(state->table().deletedCount(), 0);
  EXPECT_EQ(state->table().liveCount(), 0);
  // The handle opened during SetUp outlives the reset, so resetting alone does not release the
  // archive file.
  EXPECT_TRUE(state->archiveHandle().isOpen());
}

}  // namespace
}  // namespace lundrove::engine
