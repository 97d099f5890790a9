// Finding what is wrong with the records of an archive.
#include "engine/archive_check.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "engine/pak_format.h"
#include "system/win1252.h"

namespace lundrove::engine {
namespace {

// A half-open byte range of the file.
struct Range {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

bool overlaps(const Range& a, const Range& b) {
  return a.begin < a.end && b.begin < b.end && a.begin < b.end && b.begin < a.end;
}

void checkData(const PakDirEntry& entry, const PakHeader& header, std::uint64_t fileSize, int row,
               std::vector<RecordFinding>& out) {
  const Range data{entry.filePos, std::int64_t{entry.filePos} + entry.fileLen};
  if (entry.filePos < 0 || entry.fileLen < 0 || static_cast<std::uint64_t>(data.end) > fileSize) {
    out.push_back({row, RecordProblem::kDataOutside});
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

}  // namespace

std::vector<RecordFinding> checkRecords(const DirectoryListing& listing) {
  std::vector<RecordFinding> findings;
  std::map<std::string_view, int> firstWithName;
  const auto count = static_cast<int>(listing.records.size());
  for (int row = 0; row < count; ++row) {
    const PakDirEntry& entry = listing.records[static_cast<std::size_t>(row)];
    checkData(entry, listing.header, listing.fileSize, row, findings);
    const std::string_view name = entryName(entry);
    if (name.size() == kNameSize) {
      findings.push_back({row, RecordProblem::kNameUnterminated});
    }
    if (!system::win1252ToUtf8(name)) {
      findings.push_back({row, RecordProblem::kNameNotRepresentable});
    }
    const auto [first, inserted] = firstWithName.emplace(name, row);
    if (!inserted) {
      findings.push_back({row, RecordProblem::kDuplicateName, first->second});
    }
  }
  return findings;
}

}  // namespace lundrove::engine
