// The bytes of an archive that nothing points at.
#include "engine/archive_gaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lundrove::engine {
namespace {

// Only position and length matter for gaps, so the name is left as the entry's default.
PakDirEntry record(std::int32_t filePos, std::int32_t fileLen) {
  PakDirEntry entry;
  entry.filePos = filePos;
  entry.fileLen = fileLen;
  return entry;
}

TEST(GapBytes, CountsWhatNeitherHeaderDirectoryNorDataHold) {
  // In the case of the missing row, header and directory cover 0 to 139 and the rows cover 140 to
  // 149 and 160 to 164, which leaves the 10 bytes from 150. With the new directory at the end, the
  // old one's 128 bytes from 12 to 139 are the gap.
  const struct {
    const char* label;
    std::int32_t dirOffset;
    std::int32_t dirLength;
    std::vector<PakDirEntry> records;
    std::uint64_t fileSize;
    std::uint64_t gaps;
  } cases[] = {
      {"compact", 12, 128, {record(140, 10), record(150, 5)}, 155, 0},
      {"a row between two is gone", 12, 128, {record(140, 10), record(160, 5)}, 165, 10},
      {"an old directory at the start, the new at the end", 200, 64, {record(140, 60)}, 264, 128},
      {"overlapping rows count once", 12, 128, {record(140, 10), record(145, 10)}, 155, 0},
      {"one row inside another", 12, 128, {record(140, 20), record(145, 5)}, 160, 0},
      {"a tail behind everything", 12, 64, {record(76, 4)}, 100, 20},
      {"a row past the end reaches no further than the file", 12, 64, {record(76, 1000)}, 90, 0},
      {"negative fields point at nothing", 12, 128, {record(-5, 10), record(140, -1)}, 150, 10},
      {"a directory past the end", 1000, 64, {}, 40, 28},
      {"a header cut short", 12, 0, {}, 7, 0},
      {"a directory inside the header", 4, 64, {}, 68, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The listing is filled by hand, so sizes and offsets that contradict each other need no file.
    DirectoryListing listing;
    listing.header.dirOffset = c.dirOffset;
    listing.header.dirLength = c.dirLength;
    listing.records = c.records;
    listing.fileSize = c.fileSize;
    EXPECT_EQ(gapBytes(listing), c.gaps);
  }
}

TEST(BytesNotCovered, TakesRangesInAnyOrder) {
  // 50 to 59 and 55 to 74 merge into 25 bytes, and {5, 2} vanishes inside the first ten, so 65
  // stay uncovered.
  EXPECT_EQ(bytesNotCovered(100, {{50, 10}, {0, 10}, {55, 20}, {5, 2}}), 100u - 10u - 25u);
  EXPECT_EQ(bytesNotCovered(100, {}), 100u);
  EXPECT_EQ(bytesNotCovered(0, {{0, 10}}), 0u);
  // A range starting past the end and one of no length cover nothing.
  EXPECT_EQ(bytesNotCovered(100, {{200, 10}, {90, 0}}), 100u);
}

}  // namespace
}  // namespace lundrove::engine
