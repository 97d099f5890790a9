#include "engine/row_read_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/block_copy.h"
#include "engine/rebuild.h"
#include "tests/engine/copy_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Code = RecordingProgress::Call;

constexpr std::size_t kKiB = 1024;

// Bytes with no short period, so that bytes landing at a shifted place in a
// block never look right by chance.
std::vector<std::byte> rowBytes(std::size_t count, unsigned seed) {
  std::vector<std::byte> bytes(count);
  std::uint32_t x = seed * 2654435761u + 1u;
  for (std::byte& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::byte>(x & 0xFFu);
  }
  return bytes;
}

// One row of a table built for a test: in the open archive or added from a
// file, which may be spoiled after it was added.
struct RowSpec {
  enum class From { kArchive, kFile };
  enum class Spoil { kNone, kTruncate, kRemove };
  From from = From::kFile;
  std::size_t size = 0;
  Spoil spoil = Spoil::kNone;
};

std::string rowName(std::size_t i) {
  return "r" + std::to_string(i) + ".bin";
}

// Opens an archive of the archive rows (in the order given) and adds the
// file rows, so that the table holds the rows in the order given; returns
// what the rebuilt archive must hold when nothing is spoiled.
std::vector<std::byte> prepareTable(ArchiveState& state, const TempFolder& folder,
                                    const std::vector<RowSpec>& specs) {
  std::vector<StoredFile> archived;
  std::vector<StoredFile> all;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    StoredFile f{rowName(i), rowBytes(specs[i].size, static_cast<unsigned>(i + 1))};
    all.push_back(f);
    if (specs[i].from == RowSpec::From::kArchive) {
      archived.push_back(f);
    }
  }
  // The archive rows come first in the table: a test puts them first.
  writeFile(folder.file("src.pak"), compactArchive(archived));
  openArchive(state, folder.file("src.pak"));
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].from == RowSpec::From::kFile) {
      writeFile(folder.file(rowName(i)), all[i].data);
      addFile(state, folder.file(rowName(i)));
    }
  }
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const std::string path = folder.file(rowName(i));
    switch (specs[i].spoil) {
      case RowSpec::Spoil::kNone:
        break;
      case RowSpec::Spoil::kTruncate:
        fs::resize_file(fsPath(path), specs[i].size / 2);
        break;
      case RowSpec::Spoil::kRemove:
        fs::remove(fsPath(path));
        break;
    }
  }
  return compactArchive(all);
}

// The progress a rebuild reading one row after the other shows: one step
// per row of less than a block, one per block of a larger row, for the rows
// before `rowsDone`, then `partial` steps of the row that failed, then End.
std::vector<Code> rowByRowSteps(const std::vector<RowSpec>& specs, std::size_t rowsDone,
                                const std::vector<std::uint64_t>& partial = {}) {
  std::uint64_t total = 0;
  for (const RowSpec& s : specs) {
    total += s.size;
  }
  std::vector<Code> calls = {begun(static_cast<std::uint32_t>(total))};
  std::uint64_t done = 0;
  auto stepTo = [&](std::uint64_t bytes) {
    if (bytes > 0) {
      done += bytes;
      calls.push_back(advancedTo(static_cast<std::uint32_t>(done)));
    }
  };
  for (std::size_t i = 0; i < rowsDone; ++i) {
    if (specs[i].size < kCopyBlockSize) {
      stepTo(specs[i].size);
      continue;
    }
    for (std::uint64_t left = specs[i].size; left > 0;) {
      const std::uint64_t block = std::min<std::uint64_t>(left, kCopyBlockSize);
      stepTo(block);
      left -= block;
    }
  }
  for (const std::uint64_t bytes : partial) {
    stepTo(bytes);
  }
  calls.push_back(ended());
  return calls;
}

using From = RowSpec::From;
using Spoil = RowSpec::Spoil;

// Rows of these sizes fill several blocks, so that the reading threads work
// side by side: rows that fill a block exactly, a row that does not fit the
// block begun, empty rows, a row of a block, rows read in pieces (one of
// them a copy step long), between small ones.
const std::vector<RowSpec> kManyBlocks = {
    {From::kArchive, 300 * kKiB},
    {From::kArchive, 0},
    {From::kArchive, 500 * kKiB},
    {From::kArchive, 224 * kKiB},
    {From::kArchive, 1},
    {From::kFile, 700 * kKiB},
    {From::kFile, 700 * kKiB},
    {From::kFile, kCopyBlockSize},
    {From::kFile, 0},
    {From::kFile, 3 * kKiB},
    {From::kFile, 2 * kCopyBlockSize + 17},
    {From::kFile, 1000 * kKiB},
    {From::kFile, 24 * kKiB},
    {From::kFile, 1},
    {From::kFile, 999 * kKiB},
    {From::kFile, 4 * kKiB},
    {From::kFile, 0},
    {From::kFile, kKernelCopyStep + 5},
    {From::kFile, 6 * kKiB},
};

TEST(RebuildReadAhead, RowsReadAheadReachTheFileInRowOrderWithRowByRowProgress) {
  TempFolder folder;
  auto state = emptyState();
  const std::vector<std::byte> expected = prepareTable(*state, folder, kManyBlocks);
  RecordingProgress progress;
  const std::string target = folder.file("out.pak");
  ASSERT_TRUE(rebuildArchive(*state, target, progress).ok());
  EXPECT_EQ(readBytes(target), expected);
  EXPECT_EQ(progress.calls, rowByRowSteps(kManyBlocks, kManyBlocks.size()));
  for (const std::thread::id& id : progress.threads) {
    EXPECT_EQ(id, std::this_thread::get_id());
  }
}

// A spoiled row fails the rebuild as reading the rows one after the other
// would: the first spoiled row in row order is named, whichever block the
// threads read first, and the progress stops where that row's bytes end.
TEST(RebuildReadAhead, FirstSpoiledRowInRowOrderIsTheOneReported) {
  const struct {
    const char* label;
    std::vector<std::pair<std::size_t, Spoil>> spoiled;  // row, how
    std::size_t failedRow;
    FailureKind kind;
    std::vector<std::uint64_t> partial;  // the failed row's steps
  } cases[] = {
      {"one row truncated in a later block",
       {{13, Spoil::kTruncate}},
       13,
       FailureKind::kSourceShort,
       {}},
      {"a removed row before a truncated one",
       {{6, Spoil::kRemove}, {15, Spoil::kTruncate}},
       6,
       FailureKind::kCannotOpen,
       {}},
      {"a truncated row before a removed one",
       {{5, Spoil::kTruncate}, {14, Spoil::kRemove}},
       5,
       FailureKind::kSourceShort,
       {350 * kKiB}},
      {"an empty row's file removed", {{16, Spoil::kRemove}}, 16, FailureKind::kCannotOpen, {}},
      {"a large row truncated behind small ones",
       {{10, Spoil::kTruncate}},
       10,
       FailureKind::kSourceShort,
       {kCopyBlockSize, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<RowSpec> specs = kManyBlocks;
    for (const auto& [row, how] : c.spoiled) {
      specs[row].spoil = how;
    }
    TempFolder folder;
    auto state = emptyState();
    (void)prepareTable(*state, folder, specs);
    writeFile(folder.file("out.pak"), textBytes("old"));
    RecordingProgress progress;
    const Status status = rebuildArchive(*state, folder.file("out.pak"), progress);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().kind, c.kind);
    EXPECT_EQ(status.failure().row, static_cast<int>(c.failedRow));
    EXPECT_EQ(status.failure().path, folder.file(rowName(c.failedRow)));
    EXPECT_EQ(readBytes(folder.file("out.pak")), textBytes("old"));
    EXPECT_EQ(progress.calls, rowByRowSteps(specs, c.failedRow, c.partial));
  }
}

// The reader on its own, with no threads, one, or more than there are
// blocks: each block holds its rows' bytes one behind the other, and the
// identity of every added row's file is taken.
TEST(RowReadAhead, EveryThreadCountGivesTheSameBlocks) {
  TempFolder folder;
  auto state = emptyState();
  const std::vector<RowSpec> specs = {
      {From::kArchive, 10}, {From::kArchive, 600 * kKiB}, {From::kFile, 500 * kKiB},
      {From::kFile, 0},     {From::kFile, 524 * kKiB},    {From::kFile, 7},
  };
  (void)prepareTable(*state, folder, specs);
  std::vector<PlannedRow> rows;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    rows.push_back({static_cast<int>(i), specs[i].size});
  }
  // Three blocks: rows 0-1, 2-3, 4-5, placed as a rebuild would place them.
  const std::vector<RowBatch> batches = {
      {0, 2, 12 + 6 * 64, 10 + 600 * kKiB},
      {2, 4, 12 + 6 * 64 + 10 + 600 * kKiB, 500 * kKiB},
      {4, 6, 12 + 6 * 64 + 10 + 1100 * kKiB, 524 * kKiB + 7},
  };
  for (const unsigned threads : {0u, 1u, 2u, 5u}) {
    SCOPED_TRACE(threads);
    std::vector<std::optional<system::FileIdentity>> ids(specs.size());
    RowReadAhead reader(*state, rows, batches, ids, threads);
    for (std::size_t b = 0; b < batches.size(); ++b) {
      const ReadBatch& read = reader.take(b);
      ASSERT_FALSE(read.failure.has_value());
      EXPECT_EQ(read.failedAt, batches[b].end);
      std::vector<std::byte> expected;
      for (std::size_t k = batches[b].first; k < batches[b].end; ++k) {
        append(expected, rowBytes(specs[k].size, static_cast<unsigned>(k + 1)));
      }
      EXPECT_EQ(std::vector<std::byte>(read.bytes.begin(), read.bytes.end()), expected);
      // Placed like the block's place in the new file, for whole-page writes.
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(read.bytes.data()) % 4096,
                batches[b].position % 4096);
      reader.release();
    }
    for (std::size_t i = 0; i < specs.size(); ++i) {
      SCOPED_TRACE(i);
      system::FileIdentity id;
      if (specs[i].from == From::kFile) {
        ASSERT_EQ(system::identityOf(folder.file(rowName(i)), id), 0);
        EXPECT_EQ(ids[i], id);
      } else {
        EXPECT_FALSE(ids[i].has_value());
      }
    }
  }
}

// The pieces of a row read in pieces all come from the file opened for its
// first piece, even when another file takes its name meanwhile.
TEST(RowReadAhead, PiecesOfOneRowComeFromOneOpenFile) {
  LUNDROVE_POSIX_ONLY(kNeedsReplacingAnOpenFile);
  TempFolder folder;
  auto state = emptyState();
  const std::size_t size = 2 * kCopyBlockSize + 100;
  (void)prepareTable(*state, folder, {{From::kFile, size}});
  const std::vector<PlannedRow> rows = {{0, size}};
  const std::vector<RowBatch> batches = {
      {0, 1, 76, kCopyBlockSize, 0, true},
      {0, 1, 76 + kCopyBlockSize, kCopyBlockSize, kCopyBlockSize, true},
      {0, 1, 76 + 2 * kCopyBlockSize, 100, 2 * kCopyBlockSize, true},
  };
  std::vector<std::optional<system::FileIdentity>> ids(1);
  RowReadAhead reader(*state, rows, batches, ids, 0);
  std::vector<std::byte> got;
  for (std::size_t b = 0; b < batches.size(); ++b) {
    const ReadBatch& read = reader.take(b);
    ASSERT_FALSE(read.failure.has_value());
    got.insert(got.end(), read.bytes.begin(), read.bytes.end());
    reader.release();
    if (b == 0) {
      writeFile(folder.file("other"), rowBytes(size, 99));
      fs::rename(fsPath(folder.file("other")), fsPath(folder.file(rowName(0))));
    }
  }
  EXPECT_EQ(got, rowBytes(size, 1));
}

// A writer that stops early (a failed write) leaves blocks taken up but not
// taken: the reader still ends, with no thread left behind.
TEST(RowReadAhead, EndsWithBlocksNeverTaken) {
  TempFolder folder;
  auto state = emptyState();
  std::vector<RowSpec> specs(40, RowSpec{From::kFile, 200 * kKiB});
  (void)prepareTable(*state, folder, specs);
  std::vector<PlannedRow> rows;
  std::vector<RowBatch> batches;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    rows.push_back({static_cast<int>(i), specs[i].size});
    batches.push_back({i, i + 1, i * specs[i].size, specs[i].size});
  }
  for (const std::size_t taken : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE(taken);
    std::vector<std::optional<system::FileIdentity>> ids(specs.size());
    RowReadAhead reader(*state, rows, batches, ids, 4);
    for (std::size_t b = 0; b < taken; ++b) {
      EXPECT_EQ(reader.take(b).bytes.size(), specs[b].size);
      reader.release();
    }
  }
}

}  // namespace
}  // namespace lundrove::engine
