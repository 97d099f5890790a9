// Edits in place: appended bytes, a new directory and a header repointed
// last; the rewrite where that cannot be done safely.
#include "engine/in_place_edit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "tests/engine/copy_test_support.h"
#include "tests/engine/entry_reader.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;
using Entries = std::vector<std::pair<std::string, Bytes>>;

// `old` with its header pointing at `records`, appended behind `tail`.
Bytes repointed(Bytes old, const Bytes& tail, const std::vector<Bytes>& records) {
  const auto dirOffset = static_cast<std::int32_t>(old.size() + tail.size());
  const Bytes header = headerBytes(dirOffset, static_cast<std::int32_t>(records.size() * 64));
  std::copy(header.begin(), header.end(), old.begin());
  append(old, tail);
  for (const Bytes& record : records) {
    append(old, record);
  }
  return old;
}

class InPlaceEdit : public testing::Test {
 protected:
  // The archive `bytes` at the archive path, opened and loaded.
  void openWith(const Bytes& bytes) {
    state_.reset();  // Windows writes no file another handle holds unshared
    writeFile(archive_, bytes);
    state_ = emptyState();
    openArchive(*state_, archive_);
  }
  // A file named `name` beside the archive, added to the table.
  void addNew(const std::string& name, const Bytes& bytes) {
    writeFile(folder_.file(name), bytes);
    addFile(*state_, folder_.file(name));
  }
  EditResult edit(EditOptions options = {}) {
    SilentProgress progress;
    return editArchive(*state_, options, progress);
  }

  TempFolder folder_;
  std::string archive_ = folder_.file("data.pak");
  std::unique_ptr<ArchiveState> state_;
  const Bytes a_ = patternBytes(1000, 1);
  const Bytes b_ = patternBytes(2000, 2);
  const Bytes old_ = compactArchive({{"a", a_}, {"b", b_}});  // 3140 bytes
};

TEST_F(InPlaceEdit, AddAppendsTheBytesAndADirectoryThenRepointsTheHeader) {
  openWith(old_);
  const Bytes c = textBytes("hello");
  addNew("c.txt", c);
  const EditResult result = edit();
  ASSERT_TRUE(result.ok()) << static_cast<int>(result.status.failure().kind);
  EXPECT_EQ(result.rewritten, RewriteReason::kNone);
  EXPECT_EQ(readBytes(archive_),
            repointed(old_, c,
                      {recordBytes("a", 140, 1000), recordBytes("b", 1140, 2000),
                       recordBytes("c.txt", 3140, 5)}));
  // The old directory is the one gap.
  EXPECT_EQ(result.gapBytes, 128u);
}

TEST_F(InPlaceEdit, DeleteWritesOnlyANewDirectory) {
  openWith(old_);
  removeRow(*state_, 0);
  const EditResult result = edit();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.rewritten, RewriteReason::kNone);
  EXPECT_EQ(readBytes(archive_), repointed(old_, {}, {recordBytes("b", 1140, 2000)}));
  EXPECT_EQ(result.gapBytes, 128u + 1000u);
}

// A rewrite of this archive that was killed left its temporary beside it:
// an edit in place that succeeds removes it, as a rewrite does; look-alikes
// and other archives' temporaries stay.
TEST_F(InPlaceEdit, TheLeftoverOfAKilledRewriteGoesAfterASuccess) {
  openWith(old_);
  for (const char* name :
       {".data.pak.lundrove-AAAAAA", ".data.pak.lundrove-notes", ".other.pak.lundrove-AAAAAA"}) {
    writeFile(folder_.file(name), patternBytes(3));
  }
  removeRow(*state_, 0);
  const EditResult result = edit();
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.rewritten, RewriteReason::kNone);
  state_.reset();
  EXPECT_EQ(folderNames(folder_.path()),
            (std::vector<std::string>{".data.pak.lundrove-notes", ".other.pak.lundrove-AAAAAA",
                                      "data.pak"}));
}

TEST_F(InPlaceEdit, AReplacedEntryGetsNewBytesAndTheOldOnesStayUntouched) {
  openWith(old_);
  removeRow(*state_, 0);
  const Bytes newA = patternBytes(7, 9);
  writeFile(folder_.file("a"), newA);
  addFile(*state_, folder_.file("a"));
  const EditResult result = edit();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.rewritten, RewriteReason::kNone);
  const Bytes now = readBytes(archive_);
  EXPECT_EQ(readEntries(now), (Entries{{"b", b_}, {"a", newA}}));
  // Every byte but the header's fields is the old archive's.
  EXPECT_TRUE(std::equal(old_.begin() + 12, old_.end(), now.begin() + 12));
}

TEST_F(InPlaceEdit, AnEntryOfAMebibyteOrMoreStartsAtAPageBoundary) {
  openWith(old_);
  const Bytes small = patternBytes(100, 3);
  const Bytes large = patternBytes((1u << 20) + 1, 4);
  const Bytes justUnder = patternBytes((1u << 20) - 1, 5);
  addNew("small", small);
  addNew("large", large);
  addNew("under", justUnder);
  ASSERT_TRUE(edit().ok());
  const Bytes now = readBytes(archive_);
  EXPECT_EQ(
      readEntries(now),
      (Entries{{"a", a_}, {"b", b_}, {"small", small}, {"large", large}, {"under", justUnder}}));
  const std::int32_t large_at = state_->table().row(3).entry.filePos;
  EXPECT_EQ(large_at, 4096);
  EXPECT_EQ(state_->table().row(2).entry.filePos, 3140);
  // The smaller one follows the large one directly; the gap reads as zeros.
  EXPECT_EQ(state_->table().row(4).entry.filePos, 4096 + (1 << 20) + 1);
  EXPECT_TRUE(std::all_of(now.begin() + 3240, now.begin() + 4096,
                          [](std::byte b) { return b == std::byte{0}; }));
}

// The table follows the file: the rows added are rows of the archive, a
// second edit builds on the first, and every row extracts its bytes.
TEST_F(InPlaceEdit, EditsFollowEachOtherAndTheTableReadsFromTheArchive) {
  openWith(old_);
  const Bytes c = patternBytes(33, 6);
  addNew("c", c);
  ASSERT_TRUE(edit().ok());
  EXPECT_EQ(state_->table().row(2).source, EntrySource::archive());
  fs::remove(fsPath(folder_.file("c")));
  const Bytes d = patternBytes(44, 7);
  addNew("d", d);
  removeRow(*state_, 0);
  ASSERT_TRUE(edit().ok());
  EXPECT_EQ(readEntries(readBytes(archive_)), (Entries{{"b", b_}, {"c", c}, {"d", d}}));
  SilentProgress progress;
  ASSERT_TRUE(extractRow(*state_, 3, folder_.file("d.out"), progress).ok());
  EXPECT_EQ(readBytes(folder_.file("d.out")), d);
  // Reopened, the archive gives the same rows.
  auto again = emptyState();
  openArchive(*again, archive_);
  EXPECT_EQ(again->table().liveCount(), 3);
}

// A program that opened the old archive before the edit still reads its
// rows, including the one deleted.
TEST_F(InPlaceEdit, AReaderOfTheOldArchiveStillReadsItsRows) {
  openWith(old_);
  auto reader = emptyState();
  openArchive(*reader, archive_);
  removeRow(*state_, 0);
  addNew("c", patternBytes(5000, 8));
  ASSERT_TRUE(edit().ok());
  SilentProgress progress;
  for (const int row : {0, 1}) {
    const std::string out = folder_.file("row" + std::to_string(row));
    ASSERT_TRUE(extractRow(*reader, row, out, progress).ok());
    EXPECT_EQ(readBytes(out), row == 0 ? a_ : b_);
  }
}

TEST_F(InPlaceEdit, AnEditThatChangesNothingWritesNothing) {
  openWith(old_);
  RefusedCalls calls({});
  const EditResult result = edit();
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(calls.asked, std::vector<system::FileCall>{});
  EXPECT_EQ(readBytes(archive_), old_);
}

// What the rewrite is chosen for, and that it then writes the compact
// archive (or fails as the rewrite fails, the file unchanged).
TEST_F(InPlaceEdit, WhereTheEditCannotBeMadeInPlaceTheArchiveIsRewritten) {
  Bytes dirInHeader = textBytes("PACK");
  appendInt32(dirInHeader, 8);   // the directory starts at the length field,
  appendInt32(dirInHeader, 64);  // which is the first byte of the record's name: "@"
  append(dirInHeader, Bytes(52, std::byte{0}));
  appendInt32(dirInHeader, 72);
  appendInt32(dirInHeader, 3);
  append(dirInHeader, textBytes("xyz"));
  Bytes rowOnHeader = headerBytes(12, 64);
  append(rowOnHeader, recordBytes("h", 0, 12));
  Bytes rowOnMagic = headerBytes(12, 64);  // the magic is never rewritten
  append(rowOnMagic, recordBytes("m", 0, 4));
  Bytes rowPastEnd = headerBytes(12, 64);
  append(rowPastEnd, recordBytes("far", 70, 100));
  append(rowPastEnd, textBytes("few"));
  const Bytes big = patternBytes(1000, 3);
  const Bytes mostlyDeleted = compactArchive({{"big", big}, {"s", textBytes("s")}});
  const Bytes n = textBytes("new");

  const struct {
    const char* label;
    Bytes archive;
    std::vector<int> deleted;
    bool compact;
    RewriteReason reason;
    std::optional<Entries> after;  // nullopt: the edit fails, the file unchanged
  } cases[] = {
      {"a directory over the header's fields",
       dirInHeader,
       {},
       false,
       RewriteReason::kHeaderShared,
       Entries{{"@", textBytes("xyz")}, {"new", n}}},
      {"a row over the header's fields",
       rowOnHeader,
       {},
       false,
       RewriteReason::kHeaderShared,
       Entries{{"h", Bytes(rowOnHeader.begin(), rowOnHeader.begin() + 12)}, {"new", n}}},
      {"a row over the magic alone",
       rowOnMagic,
       {},
       false,
       RewriteReason::kNone,
       Entries{{"m", textBytes("PACK")}, {"new", n}}},
      {"a row past the end (damaged)",
       rowPastEnd,
       {},
       false,
       RewriteReason::kPastTheEnd,
       std::nullopt},
      {"a cut header",
       textBytes("PACK"),
       {},
       false,
       RewriteReason::kPastTheEnd,
       Entries{{"new", n}}},
      {"more than half gaps after the edit",
       mostlyDeleted,
       {0},
       false,
       RewriteReason::kMostlyGaps,
       Entries{{"s", textBytes("s")}, {"new", n}}},
      {"--compact",
       old_,
       {},
       true,
       RewriteReason::kAsked,
       Entries{{"a", a_}, {"b", b_}, {"new", n}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    openWith(c.archive);
    for (const int row : c.deleted) {
      removeRow(*state_, row);
    }
    addNew("new", n);
    if (!c.compact) {
      EXPECT_EQ(planInPlaceEdit(*state_).rewrite, c.reason);
    }
    const EditResult result = edit({c.compact});
    EXPECT_EQ(result.rewritten, c.reason);
    const Bytes now = readBytes(archive_);
    if (!c.after) {
      EXPECT_FALSE(result.ok());
      EXPECT_EQ(now, c.archive);
      continue;
    }
    ASSERT_TRUE(result.ok()) << static_cast<int>(result.status.failure().kind);
    EXPECT_EQ(readEntries(now), c.after);
    if (c.reason != RewriteReason::kNone) {
      EXPECT_EQ(now[4], std::byte{12}) << "not rewritten with the directory at 12";
      EXPECT_EQ(result.gapBytes, 0u);
    }
  }
}

TEST_F(InPlaceEdit, WithoutAnOpenArchiveTheNewOneIsWritten) {
  state_ = emptyState();
  state_->setArchivePath(archive_);
  addNew("new", textBytes("new"));
  const EditResult result = edit();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.rewritten, RewriteReason::kNoArchive);
  EXPECT_EQ(readBytes(archive_), compactArchive({{"new", textBytes("new")}}));
}

// The owner's write bit is clear: not written, though this process (root)
// could.
TEST_F(InPlaceEdit, AnArchiveThisUserMayNotWriteIsRefused) {
  openWith(old_);
  addNew("c", textBytes("c"));
  fs::permissions(fsPath(archive_), fs::perms::owner_read | fs::perms::group_read);
  const EditResult result = edit();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.status.failure().kind, FailureKind::kReadOnly);
  EXPECT_EQ(readBytes(archive_), old_);
  fs::permissions(fsPath(archive_), fs::perms::owner_all);
}

// A failed write or sync before the header changes leaves the old archive
// byte for byte (the tail cut off again) and the table as it was.
TEST_F(InPlaceEdit, AFailureBeforeTheHeaderLeavesTheOldArchiveAndTable) {
  for (const system::FileCall refused : {system::FileCall::kWriteAt, system::FileCall::kSync}) {
    SCOPED_TRACE(static_cast<int>(refused));
    openWith(old_);
    addNew("c", patternBytes(3000, 5));
    const std::vector<EntryRow> before(state_->table().rows().begin(),
                                       state_->table().rows().end());
    RefusedCalls calls({{refused, ENOSPC}});
    const EditResult result = edit();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.status.failure().kind, FailureKind::kWriteFailed);
    EXPECT_EQ(result.status.failure().osError, ENOSPC);
    EXPECT_EQ(readBytes(archive_), old_);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), state_->table().rows().begin(),
                           state_->table().rows().end()));
  }
}

// A file system that refuses to append to the file (fusefat, on an archive
// of less than one cluster, answers EPERM to a write at its end) gets the
// archive rewritten whole instead; a disk that fails (ENOSPC) or a refusal
// once the header is to change does not.
TEST_F(InPlaceEdit, AnAppendTheFileSystemRefusesIsMadeByARewrite) {
  const struct {
    int error;
    int refusedWrite;  // which write is refused: 1 the tail's, 2 the header's
    bool rewritten;
  } cases[] = {{EPERM, 1, true}, {EOPNOTSUPP, 1, true}, {ENOSPC, 1, false}, {EPERM, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.error << " at write " << c.refusedWrite);
    openWith(old_);
    const Bytes added = patternBytes(300, 5);
    addNew("c", added);
    int writes = 0;
    system::setFileCallHook([&](system::FileCall call) {
      return call == system::FileCall::kWriteAt && ++writes == c.refusedWrite ? c.error : 0;
    });
    const EditResult result = edit();
    system::setFileCallHook({});
    state_.reset();
    if (c.rewritten) {
      ASSERT_TRUE(result.ok());
      EXPECT_EQ(result.rewritten, RewriteReason::kWriteRefused);
      EXPECT_EQ(readBytes(archive_), compactArchive({{"a", a_}, {"b", b_}, {"c", added}}));
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.status.failure().osError, c.error);
      EXPECT_EQ(readBytes(archive_), old_);
    }
  }
}

// At every write and sync, looked at just before it is made: the file is the
// old archive (with a tail) until the header's write, the new one after; the
// header is written once, after a sync of everything else, and synced.
TEST_F(InPlaceEdit, AtEveryStepTheFileIsTheOldOrTheNewArchive) {
  openWith(old_);
  const Bytes c = patternBytes(3 << 20, 5);
  addNew("c", c);
  removeRow(*state_, 0);
  const Entries oldEntries{{"a", a_}, {"b", b_}};
  const Entries newEntries{{"b", b_}, {"c", c}};
  std::vector<std::string> steps;
  system::setFileCallHook([&](system::FileCall call) {
    const std::optional<Entries> now = readEntries(readBytes(archive_));
    const char* state = now == oldEntries ? "old" : now == newEntries ? "new" : "neither";
    steps.push_back(std::string(call == system::FileCall::kSync ? "sync" : "write") + " " + state);
    return 0;
  });
  const EditResult result = edit();
  system::setFileCallHook({});
  ASSERT_TRUE(result.ok());
  steps.push_back(std::string("end ") +
                  (readEntries(readBytes(archive_)) == newEntries ? "new" : "not new"));
  // Three blocks of data and the directory, then the sync, the header, the sync.
  const std::vector<std::string> expected = {"write old", "write old", "write old", "write old",
                                             "sync old",  "write old", "sync new",  "end new"};
  EXPECT_EQ(steps, expected);
}

}  // namespace
}  // namespace lundrove::engine
