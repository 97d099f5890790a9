// Faults of the reliability table (docs/reliability.md) that no engine test shows.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/rebuild.h"
#include "tests/engine/copy_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;

// A full disk (a file size limit of 64 KiB) while extracting: the row that
// does not fit is reported, its old output stays whole, a new output is not
// left half-written, and the rows that fit are written.
TEST(FaultTable, FullDiskDuringExtractionLeavesOldOutputsWhole) {
  LUNDROVE_POSIX_ONLY(kNeedsFileSizeLimit);
#if !defined(_WIN32)
  TempFolder folder;
  const std::vector<std::byte> big = patternBytes(256 * 1024, 3);
  writeFile(folder.file("data.pak"),
            compactArchive({{"small", patternBytes(100)}, {"big", big}, {"new", big}}));
  fs::create_directory(folder.file("out"));
  writeFile(folder.file("out/big"), textBytes("old big"));

  EXPECT_TRUE(holdsUnderFileSizeLimit(64 * 1024, [&] {
    auto state = emptyState();
    const bool ready =
        checkArchive(*state, folder.file("data.pak")).ok() && loadDirectory(*state).status.ok();
    SilentProgress progress;
    const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
    return ready && report.failures.size() == 2 &&
           report.failures[0].kind == FailureKind::kWriteFailed && report.failures[0].row == 1 &&
           report.failures[0].osError == EFBIG &&
           report.failures[1].kind == FailureKind::kWriteFailed && report.failures[1].row == 2 &&
           report.filesWritten == 1;
  }));
  EXPECT_EQ(readBytes(folder.file("out/big")), textBytes("old big"));
  EXPECT_EQ(readBytes(folder.file("out/small")), patternBytes(100));
  EXPECT_EQ(folderNames(folder.file("out")), (std::vector<std::string>{"big", "small"}));
#endif
}

// The open archive cut short by another program: a rebuild refuses (the rows
// it lost are in no file) and leaves the file as it is; an extraction writes
// what is left and names the damaged row.
TEST(FaultTable, ArchiveTruncatedWhileOpenIsNotRebuiltAndExtractsWhatItHolds) {
  TempFolder folder;
  const std::vector<std::byte> first = patternBytes(50, 1);
  const std::vector<std::byte> second = patternBytes(60, 2);
  writeFile(folder.file("a.pak"), compactArchive({{"first", first}, {"second", second}}));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  const std::uintmax_t cut = 12 + 128 + 50 + 20;
  fs::resize_file(folder.file("a.pak"), cut);
  const std::vector<std::byte> truncated = readBytes(folder.file("a.pak"));

  SilentProgress progress;
  const Status status = rebuildArchive(*state, folder.file("a.pak"), progress);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.failure().kind, FailureKind::kSourceShort);
  EXPECT_EQ(status.failure().row, 1);
  EXPECT_EQ(readBytes(folder.file("a.pak")), truncated);
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"a.pak"});

  fs::create_directory(folder.file("out"));
  const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].kind, FailureKind::kSourceShort);
  EXPECT_EQ(report.failures[0].row, 1);
  EXPECT_EQ(readBytes(folder.file("out/first")), first);
  EXPECT_EQ(readBytes(folder.file("out/second")),
            std::vector<std::byte>(second.begin(), second.begin() + 20));
}

}  // namespace
}  // namespace lundrove::engine
