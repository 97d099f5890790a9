// Counting the bytes of an archive that nothing points at.
#include "engine/archive_gaps.h"

#include <algorithm>

#include "engine/pak_format.h"

namespace lundrove::engine {

std::uint64_t bytesNotCovered(std::uint64_t fileSize, std::vector<ByteRange> used) {
  // Sorting by start lets a single pass count overlapping bytes once. In a 100-byte file, {0,12},
  // {10,20} and {15,5} add 12, then 18 (bytes 12 to 29), then nothing, as the last ends before
  // reached; 70 bytes are left over.
  std::sort(used.begin(), used.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
  std::uint64_t covered = 0;
  std::uint64_t reached = 0;  // where the covered bytes seen so far end
  for (const ByteRange& range : used) {
    if (range.start >= fileSize) {
      continue;
    }
    const std::uint64_t start = std::max(range.start, reached);
    // The check above keeps this subtraction from wrapping, and cutting the length before adding
    // it keeps the sum from passing fileSize.
    const std::uint64_t end = range.start + std::min(range.length, fileSize - range.start);
    if (end > start) {
      covered += end - start;
      reached = end;
    }
  }
  return fileSize - covered;
}

std::uint64_t gapBytes(const DirectoryListing& listing) {
  std::vector<ByteRange> used;
  used.reserve(listing.records.size() + 2);
  used.push_back({0, kHeaderSize});
  if (listing.header.dirOffset >= 0) {
    used.push_back({static_cast<std::uint64_t>(listing.header.dirOffset),
                    std::uint64_t{recordCount(listing.header.dirLength)} * kDirEntrySize});
  }
  for (const PakDirEntry& entry : listing.records) {
    // Tested before the casts, which would turn a negative field into a huge unsigned one.
    if (entry.filePos >= 0 && entry.fileLen > 0) {
      used.push_back(
          {static_cast<std::uint64_t>(entry.filePos), static_cast<std::uint64_t>(entry.fileLen)});
    }
  }
  return bytesNotCovered(listing.fileSize, std::move(used));
}

}  // namespace lundrove::engine
