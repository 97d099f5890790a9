/*
 * Tests the two steps that open an archive: checkArchive opens a file and reads its header into an
 * ArchiveState, then loadDirectory fills that state's table from the directory. The order matters,
 * because loading works on the handle and header the check leaves behind and fails without them.
 * Damaged directories and records are expected to load and be counted, while a directory with too
 * many records is refused with the table left empty. Archives are written byte by byte into
 * temporary folders, so that broken headers and records can be made at will. The rule for data
 * lying inside the file is also tested alone, without a file.
 */
#include "engine/archive_reader.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/entry_edits.h"
#include "tests/engine/archive_fixture.h"
#include "tests/posix_only.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;

// How many descriptors the process holds open. Windows lists its handles in
// no folder: there the count is checked by the Windows file layer's tests.
std::optional<std::size_t> openDescriptors() {
#if defined(_WIN32)
  // Two empty optionals compare equal, so the before and after check passes here without counting
  // anything.
  return std::nullopt;
#else
  // The iterator's own descriptor on the folder is counted too. It is there in both counts, so
  // comparing them still shows a leak, but the number alone is one too high.
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
#endif
}

// Gives a test its own state, put through resetArchive before anything is checked or loaded.
std::unique_ptr<ArchiveState> freshState() {
  auto state = std::make_unique<ArchiveState>();
  resetArchive(*state);
  return state;
}

TEST(CheckArchive, RecognisesOnlyFilesStartingWithPack) {
  // A header cut short is still accepted once the magic is whole, and its absent bytes count as
  // zero. Six bytes give only 0c 01 of the offset, lowest byte first, which is 0x010c; eleven
  // bytes lack just the top byte of the length, so it is still 64. The explicit length of 11 keeps
  // the NULs in that literal.
  const struct {
    const char* label;
    std::vector<std::byte> content;
    bool archive;
    std::int32_t dirOffset;
    std::int32_t dirLength;
  } cases[] = {
      {"full header", headerBytes(12, 64), true, 12, 64},
      {"lower case", headerBytes(12, 0, "pack"), false, 0, 0},
      {"mixed case", headerBytes(12, 0, "PACk"), false, 0, 0},
      {"empty file", {}, false, 0, 0},
      {"three bytes", textBytes("PAC"), false, 0, 0},
      {"magic only", textBytes("PACK"), true, 0, 0},
      {"six bytes", textBytes("PACK\x0c\x01"), true, 0x010c, 0},
      {"eleven bytes", textBytes(std::string_view("PACK\x0c\0\0\0\x40\0\0", 11)), true, 12, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const std::string path = folder.file("a.pak");
    writeFile(path, c.content);
    auto state = freshState();
    // Counted after the state exists and before the check, so a difference can only come from
    // checkArchive.
    const std::optional<std::size_t> before = openDescriptors();
    const Status status = checkArchive(*state, path);
    EXPECT_EQ(status.ok(), c.archive);
    // On success the handle must stay open, since loadDirectory reads through it.
    EXPECT_EQ(state->archiveHandle().isOpen(), c.archive);
    if (c.archive) {
      EXPECT_EQ(state->readHeader().magic, kPakMagic);
      EXPECT_EQ(state->readHeader().dirOffset, c.dirOffset);
      EXPECT_EQ(state->readHeader().dirLength, c.dirLength);
    } else {
      EXPECT_EQ(status.failure().kind, FailureKind::kNotAnArchive);
      EXPECT_EQ(status.failure().path, path);
      EXPECT_EQ(openDescriptors(), before) << "the refused file must be closed";
    }
  }
}

TEST(CheckArchive, AFileThatCannotBeOpenedHasItsOwnFailure) {
  TempFolder folder;
  // A regular file, used below as if it were a folder in a path.
  writeFile(folder.file("plain"), textBytes("PACK"));
  // The name with a NUL in it has an error number of 0: it is refused as a name, and no system
  // error is reported for it.
  const struct {
    std::string path;
    FailureKind kind;
    int osError;
  } cases[] = {
      {folder.file("missing.pak"), FailureKind::kCannotOpen, ENOENT},
      {folder.file("plain/inside.pak"), FailureKind::kCannotOpen, kThroughAFileError},
      {folder.file(std::string("bad\0.pak", 8)), FailureKind::kNameNotRepresentable, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto state = freshState();
    const Status status = checkArchive(*state, c.path);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().kind, c.kind);
    EXPECT_EQ(status.failure().path, c.path);
    EXPECT_EQ(status.failure().osError, c.osError);
    EXPECT_FALSE(state->archiveHandle().isOpen());
  }
}

// Only a regular file can be an archive. A pipe is never opened: with no
// writer the open would wait for ever, and with one its bytes would be taken
// for an archive that has no size.
TEST(CheckArchive, SomethingThatIsNotARegularFileCannotBeOpened) {
  LUNDROVE_POSIX_ONLY(kNeedsFifo);
#if !defined(_WIN32)
  TempFolder folder;
  fs::create_directory(folder.file("dir.pak"));
  const std::string pipe = folder.file("pipe.pak");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A writer holding the pipe open with a whole header waiting in it, so
  // that an open and read of the pipe would not block but succeed.
  const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::vector<std::byte> header = headerBytes(12, 0);
  // Twelve bytes fit in an empty pipe's buffer, so this write returns at once although nobody
  // reads.
  ASSERT_EQ(::write(writer, header.data(), header.size()), static_cast<ssize_t>(header.size()));
  const struct {
    std::string path;
    int osError;
  } cases[] = {
      {folder.file("dir.pak"), EISDIR},
      {pipe, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto state = freshState();
    const Status status = checkArchive(*state, c.path);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().kind, FailureKind::kCannotOpen);
    EXPECT_EQ(status.failure().path, c.path);
    // The error number tells the two refusals apart: a folder gives EISDIR, a pipe EINVAL.
    EXPECT_EQ(status.failure().osError, c.osError);
    EXPECT_FALSE(state->archiveHandle().isOpen());
  }
  ::close(writer);
#endif
}

TEST(CheckArchive, APipeWithoutWriterDoesNotHoldTheProgram) {
  LUNDROVE_POSIX_ONLY(kNeedsFifo);
#if !defined(_WIN32)
  TempFolder folder;
  const std::string pipe = folder.file("pipe.pak");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The check runs in a child process, so that an open that blocks can be ended without hanging
  // the test program.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30);  // a watchdog against a hang, not a speed limit
    auto state = freshState();
    const Status status = checkArchive(*state, pipe);
    // _exit skips destructors and exit handlers. The child holds a copy of the TempFolder and of
    // the test framework's state, and neither may be cleaned up or reported from there. The result
    // travels back as the exit code, 0 only for the expected failure.
    _exit(!status.ok() && status.failure().kind == FailureKind::kCannotOpen ? 0 : 1);
  }
  int waitStatus = 0;
  ASSERT_EQ(waitpid(child, &waitStatus, 0), child);
  // A child ended by the alarm's signal has not exited normally, so a hang shows up here rather
  // than as a wrong exit code.
  ASSERT_TRUE(WIFEXITED(waitStatus)) << "checkArchive waited for a writer";
  EXPECT_EQ(WEXITSTATUS(waitStatus), 0);
#endif
}

// Paths are the system's own: a folder of any character the system takes
// and a path past the 259 characters of the window's buffers are opened.
TEST(CheckArchive, OpensAPathOfAnyCharacterAndLength) {
  TempFolder folder;
  std::string deep = folder.path();
  // Adds 51 characters a turn, so the path ends between 300 and 350 long, while a single folder
  // name stays at 50, well within what file systems take for one name.
  while (deep.size() < 300) {
    deep += "/" + std::string(50, 'd');
  }
  fs::create_directories(fsPath(deep));
  // The names are UTF-8 bytes with characters of two and three bytes; the last path is plain ASCII
  // and tests length alone.
  for (const std::string& path :
       {folder.file("Dossier \xCE\xA9.pak"), folder.file("\xC5\x82ukasz.pak"),
        folder.file("\xE6\xBC\xA2.pak"), deep + "/q.pak"}) {
    SCOPED_TRACE(path);
    writeFile(path, headerBytes(12, 0));
    auto state = freshState();
    const Status status = checkArchive(*state, path);
    EXPECT_TRUE(status.ok());
  }
}

// Writes `content`, checks it and loads its directory.
struct Loaded {
  std::unique_ptr<ArchiveState> state = freshState();
  LoadResult result;
  // The names of the loaded rows, in row order.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const EntryRow& row : state->table().rows()) {
      out.emplace_back(entryName(row.entry));
    }
    return out;
  }
};

// Returns nothing so that ASSERT may be used inside. A failed ASSERT leaves only this function,
// not the calling test, which is why callers look at `result.status` themselves.
void loadInto(Loaded& out, const TempFolder& folder, const std::vector<std::byte>& content) {
  const std::string path = folder.file("a.pak");
  writeFile(path, content);
  out.state->setArchivePath(path);
  ASSERT_TRUE(checkArchive(*out.state, path).ok());
  out.result = loadDirectory(*out.state);
}

TEST(LoadDirectory, ListsEveryRecordWhereverTheDirectoryStands) {
  // Data first, directory at the end, as other tools write it.
  std::vector<std::byte> content = headerBytes(12 + 7, 3 * 64);
  // Seven data bytes occupy 12 to 18, so the directory starts at 19, as the header says.
  append(content, textBytes("abcdefg"));
  append(content, recordBytes("maps/start.bsp", 12, 4));
  // With no NUL in the 56 bytes, the name has to end with its field instead of running on into the
  // position behind it.
  append(content, recordBytes(std::string(56, 'n'), 16, 3));
  // Position 19 is where the data ends and the directory begins; a record without data may point
  // there.
  append(content, recordBytes("empty", 19, 0));

  TempFolder folder;
  Loaded loaded;
  loadInto(loaded, folder, content);
  ASSERT_TRUE(loaded.result.status.ok());
  EXPECT_EQ(loaded.result.damagedRows, 0);
  const EntryTable& table = loaded.state->table();
  EXPECT_EQ(table.rowCount(), 3);
  EXPECT_EQ(table.deletedCount(), 0);
  EXPECT_EQ(loaded.names(),
            (std::vector<std::string>{"maps/start.bsp", std::string(56, 'n'), "empty"}));
  EXPECT_EQ(loaded.result.rowsLoaded, 3);
  EXPECT_EQ(table.row(1).entry.filePos, 16);
  EXPECT_EQ(table.row(1).entry.fileLen, 3);
  for (int i = 0; i < 3; ++i) {
    const EntryRow& row = table.row(i);
    EXPECT_EQ(row.inUse, 1);
    EXPECT_TRUE(row.source.isArchive());
  }
}

TEST(LoadDirectory, RecordCountFollowsTheDirectoryLength) {
  const struct {
    std::int32_t dirLength;
    // The count is the length divided by 64, rounded down: 63 bytes hold no record, and 70 hold
    // one with 6 bytes left over.
    int rows;
  } cases[] = {{0, 0}, {63, 0}, {64, 1}, {70, 1}, {128, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dirLength);
    std::vector<std::byte> content = headerBytes(12, c.dirLength);
    append(content, recordBytes("one", 0, 0));
    append(content, recordBytes("two", 0, 0));
    content.resize(content.size() + 6);  // the odd bytes of a length of 70
    TempFolder folder;
    Loaded loaded;
    loadInto(loaded, folder, content);
    ASSERT_TRUE(loaded.result.status.ok());
    EXPECT_EQ(loaded.state->table().rowCount(), c.rows);
    EXPECT_EQ(loaded.result.rowsLoaded, c.rows);
    EXPECT_EQ(loaded.result.damagedRows, 0);
  }
}

TEST(LoadDirectory, DamagedDirectoriesAndRecordsStillLoadAndAreCounted) {
  // This comes to 86, which the cases are measured against: data from 80 with length 7 would end
  // at 87, one byte too far.
  const std::int32_t fileSize = 12 + 64 + 10;  // header, one record, 10 data bytes
  // A row counts as damaged if its data is not inside the file or if the file lacks its record.
  // With three records announced and one present, two rows are damaged. A directory at 40 would
  // need to reach 104, so its only record is cut and the row stays nameless. Two times INT32_MAX
  // does not fit in 32 bits, so that sum must not wrap round to a position that looks valid.
  const struct {
    const char* label;
    std::int32_t dirOffset;
    std::int32_t dirLength;
    std::int32_t filePos;
    std::int32_t fileLen;
    int rows;
    int damaged;
    const char* firstName;
  } cases[] = {
      {"sound", 12, 64, 76, 10, 1, 0, "f"},
      {"data ends at the end of the file", 12, 64, fileSize - 1, 1, 1, 0, "f"},
      {"empty data at the end of the file", 12, 64, fileSize, 0, 1, 0, "f"},
      {"negative position", 12, 64, -1, 4, 1, 1, "f"},
      {"negative length", 12, 64, 76, -4, 1, 1, "f"},
      {"data past the end", 12, 64, 80, 7, 1, 1, "f"},
      {"data starting past the end", 12, 64, fileSize + 1, 1, 1, 1, "f"},
      {"no data, past the end", 12, 64, fileSize + 1, 0, 1, 0, "f"},
      {"no data, negative position", 12, 64, -5, 0, 1, 0, "f"},
      {"position and length overflow", 12, 64, INT32_MAX, INT32_MAX, 1, 1, "f"},
      {"directory runs past the end", 12, 3 * 64, 76, 10, 3, 2, "f"},
      {"directory cut inside a record", 40, 64, 76, 10, 1, 1, ""},
      {"directory past the end", fileSize + 100, 2 * 64, 76, 10, 2, 2, ""},
      {"negative directory offset", -64, 2 * 64, 76, 10, 2, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::byte> content = headerBytes(c.dirOffset, c.dirLength);
    append(content, recordBytes("f", c.filePos, c.fileLen));
    // Header and record take 76 bytes; the filler brings the file to 86 whatever the header
    // claims. It is not zero, so bytes wrongly read as a record would show in the row.
    content.resize(static_cast<std::size_t>(fileSize), std::byte{0x55});
    TempFolder folder;
    Loaded loaded;
    loadInto(loaded, folder, content);
    ASSERT_TRUE(loaded.result.status.ok());
    EXPECT_EQ(loaded.result.damagedRows, c.damaged);
    const EntryTable& table = loaded.state->table();
    ASSERT_EQ(table.rowCount(), c.rows);
    EXPECT_EQ(loaded.result.rowsLoaded, c.rows);
    // The name is empty where not even the first record could be read whole.
    EXPECT_EQ(loaded.names()[0], c.firstName);
    // Rows the file lacks stay as the reset left them, yet are live rows.
    for (int i = 1; i < c.rows; ++i) {
      const EntryRow& row = table.row(i);
      EXPECT_EQ(entryName(row.entry), "");
      EXPECT_EQ(row.entry.filePos, 0);
      EXPECT_EQ(row.entry.fileLen, 0);
      EXPECT_EQ(row.inUse, 1);
    }
  }
}

TEST(LoadDirectory, SizeIsTakenWhenLoadingNotWhenChecking) {
  // The directory ends at 12 + 128 = 140, where the data of "a" begins, with that of "b" at 141.
  std::vector<std::byte> content = headerBytes(12, 2 * 64);
  append(content, recordBytes("a", 140, 1));
  append(content, recordBytes("b", 141, 1));
  append(content, textBytes("xy"));
  TempFolder folder;
  const std::string path = folder.file("a.pak");
  writeFile(path, content);
  auto state = freshState();
  ASSERT_TRUE(checkArchive(*state, path).ok());
  // The file is shortened between the two calls, to 76 bytes. A size remembered from the check
  // would be 142 and would let "a" pass as sound, with its byte at 140.
  fs::resize_file(path, 12 + 64);  // cut after the first record
  const LoadResult result = loadDirectory(*state);
  ASSERT_TRUE(result.status.ok());
  EXPECT_EQ(result.damagedRows, 2);  // "a" has lost its data, "b" its record
  ASSERT_EQ(state->table().rowCount(), 2);
  EXPECT_EQ(entryName(state->table().row(0).entry), "a");
  EXPECT_EQ(entryName(state->table().row(1).entry), "");
}

// A directory past the format's 2 GiB (its length read as unsigned), or
// past the most rows the caller takes, is refused before anything is read.
TEST(LoadDirectory, MoreRecordsThanAllowedAreRefusedAndNothingIsLoaded) {
  // INT32_MIN read as unsigned is 2147483648, which is 33554432 records, one more than the largest
  // positive multiple of 64 gives. A length of -64 becomes 67108863 records. The caller's limit
  // can lower the bound but not raise it, and one below zero refuses even a single record.
  const struct {
    const char* label;
    std::int32_t dirLength;
    int mostRows;
  } cases[] = {
      {"one record past the format", INT32_MIN, kMaxTableRows},
      {"negative length read as unsigned", -64, kMaxTableRows},
      {"one record past the caller's limit", 9 * 64, 8},
      {"a limit above the format's is the format's", INT32_MIN, INT32_MAX},
      {"a negative limit takes none", 64, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    Loaded loaded;
    const std::string path = folder.file("a.pak");
    // Only the header is written. The refusal therefore rests on the announced length alone, and
    // must not turn into a load with damaged rows.
    writeFile(path, headerBytes(12, c.dirLength));
    loaded.state->setArchivePath(path);
    ASSERT_TRUE(checkArchive(*loaded.state, path).ok());
    loaded.result = loadDirectory(*loaded.state, c.mostRows);
    ASSERT_FALSE(loaded.result.status.ok());
    EXPECT_EQ(loaded.result.status.failure().kind, FailureKind::kTooManyRows);
    EXPECT_EQ(loaded.result.status.failure().path, path);
    EXPECT_EQ(loaded.state->table().rowCount(), 0);
    EXPECT_EQ(loaded.result.rowsLoaded, 0);
  }
}

// The table has no room limit of its own below the format's: the window's
// 8000 rows are the window's.
TEST(LoadDirectory, DirectoriesPastTheWindowsLimitLoad) {
  // Tries the window's limit itself, one record past it, and a directory of 6400000 bytes.
  for (const int records : {8000, 8001, 100000}) {
    SCOPED_TRACE(records);
    std::vector<std::byte> content = headerBytes(12, records * 64);
    for (int i = 0; i < records; ++i) {
      append(content, recordBytes("r" + std::to_string(i), 0, 0));
    }
    TempFolder folder;
    Loaded loaded;
    loadInto(loaded, folder, content);
    ASSERT_TRUE(loaded.result.status.ok());
    EXPECT_EQ(loaded.state->table().rowCount(), records);
    // The last name shows that reading went through to the end, which the row count alone would
    // not, as rows whose records are absent are counted too.
    EXPECT_EQ(loaded.names().back(), "r" + std::to_string(records - 1));
    EXPECT_EQ(loaded.result.damagedRows, 0);
  }
}

TEST(LoadDirectory, AnArchiveOfExactlyTheCallersLimitLoads) {
  std::vector<std::byte> content = headerBytes(12, 3 * 64);
  for (int i = 0; i < 3; ++i) {
    append(content, recordBytes("r" + std::to_string(i), 0, 0));
  }
  TempFolder folder;
  Loaded loaded;
  const std::string path = folder.file("a.pak");
  writeFile(path, content);
  ASSERT_TRUE(checkArchive(*loaded.state, path).ok());
  // The limit is inclusive: three records pass a limit of 3, while nine are refused at a limit of
  // 8 in the test above.
  loaded.result = loadDirectory(*loaded.state, 3);
  ASSERT_TRUE(loaded.result.status.ok());
  EXPECT_EQ(loaded.state->table().rowCount(), 3);
}

TEST(LoadDirectory, StartsAFreshCountOfDeletedRows) {
  TempFolder folder;
  Loaded loaded;
  {
    std::vector<std::byte> earlier = headerBytes(12, 5 * 64);
    // Growing the header with zeros yields five nameless records without data, enough for rows
    // that can be deleted.
    earlier.resize(12 + 5 * 64);
    loadInto(loaded, folder, earlier);
    ASSERT_TRUE(loaded.result.status.ok());
    ASSERT_TRUE(loaded.state->table().markDeleted(1));
    ASSERT_TRUE(loaded.state->table().markDeleted(3));
  }
  std::vector<std::byte> content = headerBytes(12, 64);
  append(content, recordBytes("only", 0, 0));
  // Loads into the same state on purpose. The two deletions belong to the rows of the earlier
  // archive; carried over, they would outnumber the single new row.
  loadInto(loaded, folder, content);
  ASSERT_TRUE(loaded.result.status.ok());
  EXPECT_EQ(loaded.state->table().rowCount(), 1);
  EXPECT_EQ(loaded.state->table().deletedCount(), 0);
  EXPECT_EQ(loaded.state->table().liveCount(), 1);
}

TEST(LoadDirectory, WithoutAnOpenArchiveFailsAndChangesNothing) {
  // checkArchive is deliberately not called, so there is no open handle to read from.
  auto state = freshState();
  const LoadResult result = loadDirectory(*state);
  EXPECT_FALSE(result.status.ok());
  EXPECT_EQ(state->table().rowCount(), 0);
}

TEST(RowDataInside, AcceptsOnlyDataWhollyInsideTheFile) {
  // Data may end exactly at the end of the file: 10 + 5 fits in 15, 10 + 6 does not. A length of 0
  // is accepted at any position, even a negative one. INT32_MAX + 1 equals the file size of
  // 2147483648 and must be accepted, which only works if the sum is made in more than 32 signed
  // bits.
  const struct {
    std::int32_t filePos;
    std::int32_t fileLen;
    std::uint64_t fileSize;
    bool inside;
  } cases[] = {
      {0, 0, 0, true},
      {10, 5, 15, true},
      {10, 6, 15, false},
      {15, 0, 15, true},
      {16, 1, 15, false},
      {-1, 1, 100, false},
      {16, 0, 15, true},  // no bytes: none outside the file
      {-1, 0, 100, true},
      {0, -1, 100, false},
      {INT32_MAX, 1, 1u << 31, true},
      {INT32_MAX, INT32_MAX, 1u << 31, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.filePos) + "+" + std::to_string(c.fileLen));
    PakDirEntry entry;
    entry.filePos = c.filePos;
    entry.fileLen = c.fileLen;
    EXPECT_EQ(rowDataInside(entry, c.fileSize), c.inside);
  }
}

}  // namespace
}  // namespace lundrove::engine
