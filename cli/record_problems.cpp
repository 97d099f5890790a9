// The problems of a record, in words.
#include "cli/record_problems.h"

#include "engine/pak_format.h"

namespace lundrove::cli {

// Words one finding about a record and decides which problems count as damage. The finding must
// come from a check of this same listing, because its row indexes the records without a range
// test. Every problem gets a description, but only data outside the file is damage, and that makes
// list complain and exit with trouble.
std::string problemText(const engine::RecordFinding& finding,
                        const engine::DirectoryListing& listing) {
  using engine::RecordProblem;
  const std::uint64_t fileSize = listing.fileSize;
  const engine::PakDirEntry& entry = listing.records[static_cast<std::size_t>(finding.row)];
  const std::string placement =
      "position " + std::to_string(entry.filePos) + ", size " + std::to_string(entry.fileLen);
  switch (finding.problem) {
    case RecordProblem::kDataOutside:
      return "data lie outside the file (" + placement + "; the file has " +
             std::to_string(fileSize) + " bytes)";
    case RecordProblem::kOverlapsHeader:
      return "data overlap the header (" + placement + ")";
    case RecordProblem::kOverlapsDirectory:
      return "data overlap the directory (" + placement + "; the directory is at " +
             std::to_string(listing.header.dirOffset) + ")";
    case RecordProblem::kNameUnterminated:
      return "the name fills all 56 bytes, with no terminator";
    case RecordProblem::kNameNotRepresentable:
      return "the name holds a byte that Windows-1252 has no character for";
    case RecordProblem::kDuplicateName:
      // Rows count from 0 and messages from 1, so otherRow 4 reads "record 5".
      return "the same name as record " + std::to_string(finding.otherRow + 1);
  }
  return "unknown problem";
}

// Add a problem here and list will count it as damage.
bool isDamage(engine::RecordProblem problem) {
  return problem == engine::RecordProblem::kDataOutside;
}

}  // namespace lundrove::cli
