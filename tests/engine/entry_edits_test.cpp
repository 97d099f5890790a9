#include "engine/entry_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive_reader.h"
#include "tests/engine/archive_fixture.h"
#include "tests/engine/recording_table_view.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;

// A table loaded from a three-file archive, plus a folder for added files.
class EntryEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    state = std::make_unique<ArchiveState>();
    resetArchive(*state);
    std::vector<std::byte> content = headerBytes(12, 3 * 64);
    append(content, recordBytes("one.txt", 204, 1));
    append(content, recordBytes("two.txt", 205, 1));
    append(content, recordBytes("three.txt", 206, 1));
    append(content, textBytes("123"));
    const std::string path = folder.file("a.pak");
    writeFile(path, content);
    state->setArchivePath(path);
    ASSERT_TRUE(checkArchive(*state, path).ok());
    ASSERT_TRUE(loadDirectory(*state, view).status.ok());
  }

  // Writes a small file and returns its path.
  std::string external(std::string_view name, std::string_view content = "data") {
    const std::string path = folder.file(name);
    writeFile(path, textBytes(content));
    return path;
  }

  TempFolder folder;
  std::unique_ptr<ArchiveState> state;
  RecordingTableView view;
};

TEST_F(EntryEdits, CountsFollowDeletesAndAdds) {
  EXPECT_EQ(view.lastCount(), 3);
  deleteRow(*state, view, 1);
  EXPECT_EQ(view.lastCount(), 2);
  EXPECT_EQ(view.lines[1], kUnusedRowText);
  ASSERT_TRUE(addExternalFile(*state, view, external("new.txt"), "new.txt").ok());
  EXPECT_EQ(view.lastCount(), 3);
  EXPECT_EQ(state->table().rowCount(), 4);
  EXPECT_EQ(state->table().deletedCount(), 1);
  EXPECT_EQ(view.lines.size(), 4u);
  EXPECT_EQ(view.lines[3], "new.txt");
}

TEST_F(EntryEdits, DeleteChangesOnlyALiveRowAndAlwaysSelectsLineZero) {
  deleteRow(*state, view, 2);
  const EntryRow kept = state->table().rows()[2];
  const std::vector<int> countsAfterFirst = view.counts;
  const struct {
    const char* label;
    int index;
  } cases[] = {
      {"already deleted", 2},          {"no selection", -1}, {"past the last row", 3},
      {"far past the table", 1 << 30}, {"far negative", -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    view.select(1);
    const std::vector<int> replacedBefore = view.replaced;
    deleteRow(*state, view, c.index);
    EXPECT_EQ(view.selected, 0);
    EXPECT_EQ(view.selectRequests.back(), 0);
    EXPECT_EQ(view.replaced, replacedBefore);
    EXPECT_EQ(view.counts, countsAfterFirst);
    EXPECT_EQ(state->table().deletedCount(), 1);
    EXPECT_EQ(state->table().rowCount(), 3);
  }
  // The deleted row keeps its entry and source.
  EXPECT_EQ(state->table().rows()[2].inUse, 0);
  EXPECT_EQ(entryName(state->table().rows()[2].entry), entryName(kept.entry));
  EXPECT_EQ(state->table().rows()[2].entry.filePos, 206);
  EXPECT_TRUE(state->table().rows()[2].source.isArchive());
}

TEST_F(EntryEdits, EveryAddDeleteAndLoadLeavesLineZeroSelected) {
  view.select(2);
  ASSERT_TRUE(addExternalFile(*state, view, external("x"), "x").ok());
  EXPECT_EQ(view.selected, 0);
  view.select(3);
  deleteRow(*state, view, 3);
  EXPECT_EQ(view.selected, 0);
  view.select(2);
  ASSERT_TRUE(checkArchive(*state, state->archivePath()).ok());
  ASSERT_TRUE(loadDirectory(*state, view).status.ok());
  EXPECT_EQ(view.selected, 0);
}

TEST_F(EntryEdits, AddedRowHoldsSizeTitleAndPath) {
  const std::string path = external("big name.dat", "0123456789");
  const std::string title(60, 't');  // listed in full, stored as 56 bytes
  ASSERT_TRUE(addExternalFile(*state, view, path, title).ok());
  const EntryRow& row = state->table().rows()[3];
  EXPECT_EQ(row.inUse, 1);
  EXPECT_EQ(row.entry.fileLen, 10);
  EXPECT_EQ(entryName(row.entry), std::string(56, 't'));
  EXPECT_EQ(row.source.text(), path);
  EXPECT_EQ(view.lines.back(), title);

  ASSERT_TRUE(addExternalFile(*state, view, path, "short").ok());
  const EntryRow& second = state->table().rows()[4];
  EXPECT_EQ(entryName(second.entry), "short");
  for (std::size_t i = 5; i < kNameSize; ++i) {
    EXPECT_EQ(second.entry.name[i], '\0') << i;
  }
}

TEST_F(EntryEdits, TheSameFileTwiceGivesTwoRows) {
  const std::string path = external("same.txt");
  ASSERT_TRUE(addExternalFile(*state, view, path, "same.txt").ok());
  ASSERT_TRUE(addExternalFile(*state, view, path, "same.txt").ok());
  EXPECT_EQ(state->table().rowCount(), 5);
  EXPECT_EQ(view.lines[3], view.lines[4]);
}

TEST_F(EntryEdits, RefusedAddsChangeNothing) {
  fs::create_directory(folder.file("dir"));
  const std::string huge = folder.file("huge.bin");
  writeFile(huge, {});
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
      {"path of 260 characters", longPath.substr(0, 260), FailureKind::kPathTooLong},
      {"undefined byte", folder.file("a\x90"), FailureKind::kNameNotRepresentable},
      {"embedded NUL", std::string("a\0b", 3), FailureKind::kNameNotRepresentable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    view.select(2);
    const std::vector<std::string> lines = view.lines;
    const std::vector<int> counts = view.counts;
    const Status status = addExternalFile(*state, view, c.path, "title");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().kind, c.kind);
    EXPECT_EQ(status.failure().path, c.path);
    EXPECT_EQ(state->table().rowCount(), 3);
    EXPECT_EQ(view.lines, lines);
    EXPECT_EQ(view.counts, counts);
    EXPECT_EQ(view.selected, 2);
  }
}

TEST_F(EntryEdits, APathOf259CharactersIsAccepted) {
  const std::string prefix = folder.path() + "/";
  const std::string path = prefix + std::string(kMaxPathLength - prefix.size(), 'p');
  ASSERT_EQ(path.size(), kMaxPathLength);
  if (fs::path(path).filename().string().size() > 255) {
    GTEST_SKIP() << "temporary folder name too short for a legal 259-character path";
  }
  writeFile(path, textBytes("x"));
  ASSERT_TRUE(addExternalFile(*state, view, path, "p").ok());
  EXPECT_EQ(state->table().rows()[3].source.text(), path);
}

// The window's 8000 rows are no limit of the table: it grows to what the
// format can address.
TEST_F(EntryEdits, TheTableTakesRowsPastTheWindowsLimit) {
  const std::string path = external("one");
  clearAll(*state, view);
  constexpr int kRows = 8001;
  for (int i = 0; i < kRows; ++i) {
    ASSERT_TRUE(addExternalFile(*state, view, path, "one").ok()) << i;
  }
  EXPECT_EQ(state->table().rowCount(), kRows);
  EXPECT_EQ(view.lines.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(view.lastCount(), kRows);
  EXPECT_EQ(state->table().row(kRows - 1).source.text(), path);
  EXPECT_FALSE(state->table().full());
  EXPECT_EQ(kMaxTableRows, (0x7FFFFFFF - 12) / 64);
}

TEST_F(EntryEdits, ClearAllEmptiesTableAndListAndTheNextAddIsRowZero) {
  deleteRow(*state, view, 0);
  clearAll(*state, view);
  EXPECT_EQ(state->table().rowCount(), 0);
  EXPECT_EQ(state->table().deletedCount(), 0);
  EXPECT_TRUE(view.lines.empty());
  EXPECT_EQ(view.lastCount(), 0);
  ASSERT_TRUE(addExternalFile(*state, view, external("n.txt"), "n.txt").ok());
  EXPECT_EQ(state->table().rowCount(), 1);
  EXPECT_EQ(view.lines, std::vector<std::string>{"n.txt"});
  EXPECT_EQ(entryName(state->table().rows()[0].entry), "n.txt");
  EXPECT_EQ(view.lastCount(), 1);
}

TEST_F(EntryEdits, ResetRemovesEveryRowAndTheHeaderButNotTheHandle) {
  ASSERT_TRUE(addExternalFile(*state, view, external("e"), "e").ok());
  deleteRow(*state, view, 0);
  resetArchive(*state);
  EXPECT_EQ(state->readHeader().magic, (std::array<char, 4>{}));
  EXPECT_EQ(state->readHeader().dirLength, 0);
  EXPECT_EQ(state->table().rowCount(), 0);
  EXPECT_EQ(state->table().deletedCount(), 0);
  EXPECT_EQ(state->table().liveCount(), 0);
  EXPECT_TRUE(state->archiveHandle().isOpen());
}

}  // namespace
}  // namespace lundrove::engine
