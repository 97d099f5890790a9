// Finding what is wrong with the records of an archive.
#include "engine/archive_check.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>

#include "engine/output_names.h"
#include "engine/pak_format.h"
#include "system/win1252.h"

namespace lundrove::engine {
namespace {

// A half-open byte range of the file.
struct Range {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

// An empty range overlaps nothing, even when it lies inside the other. Ranges that only touch,
// such as 0-12 and 12-20, do not overlap either.
bool overlaps(const Range& a, const Range& b) {
  return a.begin < a.end && b.begin < b.end && a.begin < b.end && b.begin < a.end;
}

void checkData(const PakDirEntry& entry, const PakHeader& header, std::uint64_t fileSize, int row,
               std::vector<RecordFinding>& out) {
  const Range data{entry.filePos, std::int64_t{entry.filePos} + entry.fileLen};
  // The end alone is not enough: position -10 with length 30 ends at 20, which may lie inside the
  // file. Unlike in rowDataInside(), a zero length does not excuse a position past the end.
  if (entry.filePos < 0 || entry.fileLen < 0 || static_cast<std::uint64_t>(data.end) > fileSize) {
    out.push_back({row, RecordProblem::kDataOutside});
    // Overlaps are tested only for data inside the file, so this record gets no further finding
    // about its place.
    return;
  }
  if (overlaps(data, Range{0, static_cast<std::int64_t>(kHeaderSize)})) {
    out.push_back({row, RecordProblem::kOverlapsHeader});
  }
  constexpr auto kRecordBytes = static_cast<std::int64_t>(kDirEntrySize);
  const Range directory{
      header.dirOffset,
      std::int64_t{header.dirOffset} + std::int64_t{recordCount(header.dirLength)} * kRecordBytes};
  if (overlaps(data, directory)) {
    out.push_back({row, RecordProblem::kOverlapsDirectory});
  }
}

// The first record of each name, found by hashing: one slot of four bytes
// per record or two, whatever the number of records, so that the check of a
// directory of millions of records costs a fraction of the directory itself.
class FirstOfName {
 public:
  explicit FirstOfName(const std::vector<PakDirEntry>& records)
      : records_(records), slots_(std::bit_ceil(records.size() * 2 + 1), kEmpty) {}

  // The earlier record of the same name as `row`, or -1; `row` becomes the
  // first of its name when it is the first.
  int earlierOrAdd(int row) {
    const std::string_view name = entryName(records_[static_cast<std::size_t>(row)]);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = std::hash<std::string_view>{}(name)&mask;; at = (at + 1) & mask) {
      const std::uint32_t other = slots_[at];
      if (other == kEmpty) {
        slots_[at] = static_cast<std::uint32_t>(row);
        return -1;
      }
      if (entryName(records_[other]) == name) {
        return static_cast<int>(other);
      }
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  const std::vector<PakDirEntry>& records_;
  std::vector<std::uint32_t> slots_;
};

}  // namespace

std::vector<DirectoryProblem> checkDirectory(const DirectoryListing& listing) {
  std::vector<DirectoryProblem> problems;
  if (listing.fileSize < kHeaderSize) {
    problems.push_back(DirectoryProblem::kHeaderCut);
  }
  if (listing.header.dirLength % static_cast<std::int32_t>(kDirEntrySize) != 0) {
    problems.push_back(DirectoryProblem::kLengthNotMultiple);
  }
  if (listing.missing() > 0) {
    problems.push_back(DirectoryProblem::kRecordsMissing);
  }
  if (listing.announced > 0 && listing.header.dirOffset >= 0 &&
      static_cast<std::size_t>(listing.header.dirOffset) < kHeaderSize) {
    problems.push_back(DirectoryProblem::kOverlapsHeader);
  }
  return problems;
}

bool isDamage(RecordProblem problem) {
  return problem == RecordProblem::kDataOutside;
}

std::vector<RecordFinding> checkRecords(const DirectoryListing& listing) {
  std::vector<RecordFinding> findings;
  FirstOfName firstOfName(listing.records);
  const auto count = static_cast<int>(listing.records.size());
  for (int row = 0; row < count; ++row) {
    const PakDirEntry& entry = listing.records[static_cast<std::size_t>(row)];
    checkData(entry, listing.header, listing.fileSize, row, findings);
    const std::string_view name = entryName(entry);
    if (name.size() == kNameSize) {
      findings.push_back({row, RecordProblem::kNameUnterminated});
    }
    OutputPath path;
    if (!system::win1252ToUtf8(name)) {
      findings.push_back({row, RecordProblem::kNameNotRepresentable});
    } else if (outputPathOf(name, OutputNaming::kFoldersKept, path)) {
      findings.push_back({row, RecordProblem::kNameGivesNoPath});
    }
    if (const int earlier = firstOfName.earlierOrAdd(row); earlier >= 0) {
      findings.push_back({row, RecordProblem::kDuplicateName, earlier});
    }
  }
  return findings;
}

}  // namespace lundrove::engine
