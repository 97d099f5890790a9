// The problems of a record, in words.
#include "cli/record_problems.h"

#include <algorithm>

#include "cli/listing.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "engine/pak_format.h"

namespace lundrove::cli {

// Puts into words what the engine's checks find wrong with an archive's directory and its records.
// problemText words one record finding and directoryProblemText one directory problem, both
// quoting figures from the listing that was checked. damageTexts runs the checks itself and
// gathers the lines, and reportDamage prints them to the console under the path the user gave.
std::string problemText(const engine::RecordFinding& finding,
                        const engine::DirectoryListing& listing) {
  using engine::RecordProblem;
  const std::uint64_t fileSize = listing.fileSize;
  // The finding must come from a check of this same listing: its row is used as an index with no
  // range check.
  const engine::PakDirEntry& entry = listing.records[static_cast<std::size_t>(finding.row)];
  // Built ahead of the switch because three of the cases quote it, as in "position 1000, size 50".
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
      // Rows count from 0, but the user sees records counted from 1.
      return "the same name as record " + std::to_string(finding.otherRow + 1);
    case RecordProblem::kNameGivesNoPath:
      return "the name gives no file to extract it to (empty, a folder, \".\", absolute, "
             "holding \"..\" or a control character)";
  }
  // The switch has no default, so compilers that warn about unhandled enumerators can point to a
  // problem added without a text. This line answers for a value outside the enumeration.
  return "unknown problem";
}

std::string directoryProblemText(engine::DirectoryProblem problem,
                                 const engine::DirectoryListing& listing) {
  using engine::DirectoryProblem;
  switch (problem) {
    case DirectoryProblem::kHeaderCut:
      return "header: the file has only " + std::to_string(listing.fileSize) +
             " bytes, fewer than the header's 12";
    case DirectoryProblem::kLengthNotMultiple:
      // A length of 130, for example, holds two records of 64 bytes and 2 extra bytes.
      return "header: the directory length " + std::to_string(listing.header.dirLength) +
             " is not a multiple of 64; the extra bytes are ignored";
    case DirectoryProblem::kRecordsMissing:
      return "directory: " + missingText(listing);
    case DirectoryProblem::kOverlapsHeader:
      return "directory: it starts at position " + std::to_string(listing.header.dirOffset) +
             ", inside the 12-byte header";
  }
  return "unknown problem";
}

// Directory problems come first, one line each, then at most one line for all the records. An
// empty result means that neither check found damage.
std::vector<std::string> damageTexts(const engine::DirectoryListing& listing) {
  std::vector<std::string> texts;
  for (const engine::DirectoryProblem problem : engine::checkDirectory(listing)) {
    texts.push_back(directoryProblemText(problem, listing));
  }
  const std::vector<engine::RecordFinding> findings = engine::checkRecords(listing);
  // Only findings that the engine calls damage are counted. One record with two such findings adds
  // two, as it is findings that are counted here.
  const auto outside =
      std::count_if(findings.begin(), findings.end(),
                    [](const engine::RecordFinding& f) { return engine::isDamage(f.problem); });
  if (outside > 0) {
    texts.push_back(std::to_string(outside) +
                    " record(s) point outside the file (see 'lundrove-pak check')");
  }
  return texts;
}

// Returns true if there was something to report, so the caller can let it affect the outcome. Each
// text gets a line of its own with the path in front.
bool reportDamage(Console& console, const std::string& userPath,
                  const engine::DirectoryListing& listing) {
  const std::vector<std::string> texts = damageTexts(listing);
  for (const std::string& text : texts) {
    complain(console, displayPath(userPath) + ": damaged: " + text);
  }
  return !texts.empty();
}

}  // namespace lundrove::cli
