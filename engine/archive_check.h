#pragma once

#include <cstdint>
#include <vector>

#include "engine/entry_table.h"

namespace lundrove::engine {

// What can be wrong with one directory record of an archive.
enum class RecordProblem {
  kMissing,               // the record itself lies (partly) past the end of the file
  kDataOutside,           // its data reach before the start or past the end of the file
  kOverlapsHeader,        // its data overlap the 12-byte header
  kOverlapsDirectory,     // its data overlap the directory
  kNameUnterminated,      // its name fills all 56 bytes, with no terminating NUL
  kNameNotRepresentable,  // its name holds a byte Windows-1252 has no character for
  kDuplicateName,         // an earlier record has the same name (otherRow)
};

struct RecordFinding {
  int row = -1;
  RecordProblem problem = RecordProblem::kMissing;
  int otherRow = -1;  // the earlier record of a duplicate name
};

// How many whole records of the directory the file of `fileSize` bytes holds.
[[nodiscard]] std::uint32_t recordsInFile(const PakHeader& header, std::uint64_t fileSize);

// Every problem of every record of the archive loaded into `state` (its
// header readHeader, its rows loaded by loadDirectory), in row order.
[[nodiscard]] std::vector<RecordFinding> checkRecords(const ArchiveState& state,
                                                      std::uint64_t fileSize);

}  // namespace lundrove::engine
