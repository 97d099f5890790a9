#pragma once

#include <cstdint>
#include <vector>

#include "engine/directory_listing.h"

namespace lundrove::engine {

// What can be wrong with one directory record of an archive.
enum class RecordProblem {
  kDataOutside,           // its data reach before the start or past the end of the file
  kOverlapsHeader,        // its data overlap the 12-byte header
  kOverlapsDirectory,     // its data overlap the directory
  kNameUnterminated,      // its name fills all 56 bytes, with no terminating NUL
  kNameNotRepresentable,  // its name holds a byte Windows-1252 has no character for
  kDuplicateName,         // an earlier record has the same name (otherRow)
  kNameGivesNoPath,       // an extraction finds no path for its name: empty, ".", "dir/",
                          // absolute, with a ".." part or a control character
};

struct RecordFinding {
  int row = -1;
  RecordProblem problem = RecordProblem::kDataOutside;
  int otherRow = -1;  // the earlier record of a duplicate name
};

// What can be wrong with the header and the directory as a whole. Each one
// makes the archive damaged.
enum class DirectoryProblem {
  kHeaderCut,          // the file ends inside the 12-byte header
  kLengthNotMultiple,  // the directory length is not a multiple of 64
  kRecordsMissing,     // the directory announces records the file lacks
  kOverlapsHeader,     // the directory starts inside the header
};

[[nodiscard]] std::vector<DirectoryProblem> checkDirectory(const DirectoryListing& listing);

// Whether the record problem makes the archive damaged: its data are not all
// in the file. The other problems are the archive's, but every byte is there.
[[nodiscard]] bool isDamage(RecordProblem problem);

// Every problem of every record the listing holds, in record order (the
// records the file lacks are DirectoryListing::missing()).
[[nodiscard]] std::vector<RecordFinding> checkRecords(const DirectoryListing& listing);

}  // namespace lundrove::engine
