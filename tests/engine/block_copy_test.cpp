#include "engine/block_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/output_file.h"
#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Code = RecordingProgress::Call;

// The same copies inside the system and through memory: the same bytes, and
// one progress step per step of the copy, whole steps first.
TEST(CopyBlocks, CopiesTheRangeStepByStepAndStopsAtTheEndOfTheSource) {
  const std::size_t size = 2 * kKernelCopyStep + 5;
  const std::vector<std::byte> data = patternBytes(size);
  // `outPosition` is where the output stands when the copy starts; the
  // system copies only rows of a step or more, into page starts or into the
  // same place in a page.
  const struct {
    const char* label;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t outPosition;
    bool systemMayCopy;
  } cases[] = {
      {"whole file", 0, size, 0, true},
      {"middle range", 7, 100, 0, false},
      {"unaligned range over several steps", 12, size - 20, 0, true},
      {"same place in the page", 140, size - 140, 140 + 4096, true},
      {"into the middle of a page from its start", 0, size, 140, false},
      {"nothing", 3, 0, 0, false},
      {"past the end", size - 10, 50, 0, false},
      {"starting after the end", size + 10, 50, 0, false},
      {"past the end by a step", size - 10, kKernelCopyStep, 0, true},
  };
  TempFolder folder;
  writeFile(folder.file("in"), data);
  system::File source;
  ASSERT_EQ(source.openRead(folder.file("in")), 0);
  for (const bool kernel : {true, false}) {
#if defined(_WIN32)
    if (kernel) {
      continue;  // Windows copies through memory only
    }
#endif
    SCOPED_TRACE(kernel ? "inside the system" : "through memory");
    CopyBuffer buffer;
    if (!kernel) {
      buffer.refuseKernelCopies();
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      const std::uint64_t step = kernel && c.systemMayCopy ? kKernelCopyStep : kCopyBlockSize;
      const std::string outPath = folder.file(std::string("out-") + c.label);
      std::error_code ec;
      fs::remove(outPath, ec);
      system::File out;
      ASSERT_EQ(out.createExclusive(outPath), 0);
      RecordingProgress recorder;
      CopyResult result;
      {
        ProgressCounter progress(recorder);
        progress.begin(c.length);
        result = copyBlocks(source, c.offset, c.length, out, c.outPosition, buffer, progress);
      }
      out.close();
      EXPECT_EQ(buffer.kernelCopies(), kernel);
      const std::uint64_t held =
          c.offset >= size ? 0 : std::min<std::uint64_t>(c.length, size - c.offset);
      EXPECT_EQ(result.copied, held);
      EXPECT_EQ(result.readError, 0);
      EXPECT_EQ(result.writeError, 0);
      const auto from =
          data.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(c.offset, size));
      EXPECT_EQ(readBytes(outPath),
                std::vector<std::byte>(from, from + static_cast<std::ptrdiff_t>(held)));
      std::vector<Code> expected = {begun(static_cast<std::uint32_t>(c.length))};
      for (std::uint64_t done = 0; done < held;) {
        done = std::min(done + step, held);
        expected.push_back(advancedTo(static_cast<std::uint32_t>(done)));
      }
      expected.push_back(ended());
      EXPECT_EQ(recorder.calls, expected);
    }
  }
}

// Rows gathered for one output reach it in row order, whatever way the rows
// between them take, and nothing is left behind once flushed.
TEST(CopyBuffer, GatheredRowsReachTheOutputInOrder) {
  TempFolder folder;
  const std::vector<std::byte> data = patternBytes(3 * kCopyBlockSize);
  writeFile(folder.file("in"), data);
  system::File source;
  ASSERT_EQ(source.openRead(folder.file("in")), 0);
  // offset, length: small rows, one that fills the block past its end, a
  // block-sized one, and one the system may copy (same place in its page).
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> rows = {
      {5, 100}, {4096, 3000}, {17, kCopyBlockSize - 2000}, {0, kCopyBlockSize}, {9, 1}, {0, 0}};
  for (const bool kernel : {true, false}) {
    SCOPED_TRACE(kernel ? "system copies allowed" : "memory only");
    const std::string outPath = folder.file(kernel ? "out-kernel" : "out-memory");
    system::File out;
    ASSERT_EQ(out.createExclusive(outPath), 0);
    CopyBuffer buffer(CopyBuffer::Writes::kGathered);
    if (!kernel) {
      buffer.refuseKernelCopies();
    }
    SilentProgress silent;
    ProgressCounter progress(silent);
    std::vector<std::byte> expected;
    for (const auto& [offset, length] : rows) {
      const CopyResult r =
          copyBlocks(source, offset, length, out, expected.size(), buffer, progress);
      EXPECT_EQ(r.copied, length);
      const auto from = data.begin() + static_cast<std::ptrdiff_t>(offset);
      expected.insert(expected.end(), from, from + static_cast<std::ptrdiff_t>(length));
    }
    // The last row (the system's copy or not) went out behind the gathered ones.
    const CopyResult tail =
        copyBlocks(source, 4096, 2 * kCopyBlockSize, out, expected.size(), buffer, progress);
    EXPECT_EQ(tail.copied, 2 * kCopyBlockSize);
    expected.insert(expected.end(), data.begin() + 4096,
                    data.begin() + 4096 + static_cast<std::ptrdiff_t>(2 * kCopyBlockSize));
    ASSERT_EQ(buffer.flush(out), 0);
    out.close();
    EXPECT_EQ(readBytes(outPath), expected);
  }
}

// A block through memory starts where the output's position lies in its
// page, so that it is written into the file's pages whole.
TEST(CopyBuffer, BlocksShareTheOutputPositionsPlaceInAPage) {
  CopyBuffer buffer;
  for (const std::uint64_t position : {0ull, 12ull, 4095ull, 4096ull + 76ull, 1ull << 33}) {
    SCOPED_TRACE(position);
    const std::span<std::byte> block = buffer.blockFor(position);
    EXPECT_EQ(block.size(), kCopyBlockSize);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % 4096, position % 4096);
  }
}

TEST(CopyBlocks, ReportsReadAndWriteErrors) {
  TempFolder folder;
  writeFile(folder.file("in"), patternBytes(10));
  system::File source;
  ASSERT_EQ(source.openRead(folder.file("in")), 0);
  system::File out;
  ASSERT_EQ(out.createExclusive(folder.file("out")), 0);
  system::File closed;
  CopyBuffer buffer;
  RecordingProgress recorder;
  ProgressCounter progress(recorder);

  const CopyResult unwritable = copyBlocks(source, 0, 10, closed, 0, buffer, progress);
  EXPECT_EQ(unwritable.writeError, EBADF);
  EXPECT_EQ(unwritable.copied, 0u);

  const CopyResult unreadable = copyBlocks(closed, 0, 10, out, 0, buffer, progress);
  EXPECT_EQ(unreadable.readError, EBADF);
  EXPECT_EQ(unreadable.copied, 0u);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST(ProgressCounter, ShowsTotalsBeyondThirtyTwoBitsAsTheLargestValueAndEndsOnce) {
  RecordingProgress recorder;
  {
    ProgressCounter progress(recorder);
    progress.begin(std::uint64_t{1} << 33);
    progress.advance(std::uint64_t{1} << 32);
    progress.advance(0);
    progress.end();
  }
  const std::vector<Code> expected = {begun(0xFFFFFFFFu), advancedTo(0xFFFFFFFFu), ended()};
  EXPECT_EQ(recorder.calls, expected);
}

TEST(OutputFileForAPath, CommitReplacesTheFinalFileAndDiscardLeavesItAlone) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "discard");
    TempFolder folder;
    const std::string target = folder.file("t.pak");
    writeFile(target, patternBytes(4, 1));
    {
      OutputFile temp;
      ASSERT_EQ(temp.createFor(target), 0);
      EXPECT_EQ(fs::path(temp.tempPath()).parent_path(), fs::path(folder.path()));
      EXPECT_EQ(fs::path(temp.tempPath()).filename().string().rfind(".t.pak.lundrove-", 0), 0u);
      ASSERT_EQ(temp.file().writeAll(patternBytes(9, 2)), 0);
      if (commit) {
        ASSERT_EQ(temp.commitReplacing(OutputFile::Durability::kBytesAndName), 0);
        EXPECT_TRUE(temp.committed());
      }
    }
    EXPECT_EQ(readBytes(target), commit ? patternBytes(9, 2) : patternBytes(4, 1));
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"t.pak"});
  }
}

TEST(OutputFileForAPath, CreationFailsWhereNoFileCanBe) {
  TempFolder folder;
  writeFile(folder.file("plain"), patternBytes(1));
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {folder.file("missing/t.pak"), ENOENT},
      {folder.file("plain/t.pak"), ENOTDIR},
      {folder.file(""), EISDIR},
      {folder.file(".."), EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    OutputFile temp;
    EXPECT_EQ(temp.createFor(c.path), c.error);
    EXPECT_FALSE(temp.file().isOpen());
  }
}

TEST(OutputFileForAPath, LongNamesGiveTemporaryNamesThatFitAFolderEntry) {
  TempFolder folder;
  // 120 two-byte characters: 240 bytes, a legal name; prefix and suffix
  // would take a temporary name past 255 bytes if it kept all of it.
  std::string name;
  for (int i = 0; i < 120; ++i) {
    name += "\xC3\xA9";
  }
  OutputFile temp;
  ASSERT_EQ(temp.createFor(folder.file(name)), 0);
  const std::string tempName = utf8Of(fsPath(temp.tempPath()).filename());
  EXPECT_LE(tempName.size(), 255u);
  EXPECT_EQ(tempName.substr(1, 4), "\xC3\xA9\xC3\xA9");
  ASSERT_EQ(temp.commitReplacing(), 0);
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{name});
}

}  // namespace
}  // namespace lundrove::engine
