// check: every problem of every record, one line each.
#include <string>
#include <vector>

#include "cli/listing.h"
#include "cli/names.h"
#include "cli/record_problems.h"
#include "cli/run.h"
#include "cli/verbs.h"
#include "engine/archive_check.h"
#include "engine/pak_format.h"

namespace lundrove::cli {
namespace {

// Problems of the header and of the directory as a whole.
std::vector<std::string> headerProblems(const engine::DirectoryListing& listing) {
  // Problems are pushed in the order they are tested, and checkArchiveRecords prints them in that
  // order ahead of those of the records.
  std::vector<std::string> problems;
  if (listing.fileSize < engine::kHeaderSize) {
    problems.push_back("header: the file has only " + std::to_string(listing.fileSize) +
                       " bytes, fewer than the header's 12");
  }
  const std::int32_t dirLength = listing.header.dirLength;
  // The cast keeps the remainder signed: a length of 130 leaves 2 and one of -1 leaves -1, and
  // both are reported.
  if (dirLength % static_cast<std::int32_t>(engine::kDirEntrySize) != 0) {
    problems.push_back("header: the directory length " + std::to_string(dirLength) +
                       " is not a multiple of 64; the extra bytes are ignored");
  }
  if (listing.missing() > 0) {
    problems.push_back("directory: " + missingText(listing));
  }
  return problems;
}

}  // namespace

int checkArchiveRecords(const Invocation& invocation, Console& console) {
  const std::optional<engine::DirectoryListing> listing = readListing(console, invocation.archive);
  if (!listing) {
    return kExitTrouble;
  }
  std::vector<std::string> lines = headerProblems(*listing);
  for (const engine::RecordFinding& f : engine::checkRecords(*listing)) {
    // f.row counts from 0 and must lie within listing->records, as nothing checks it here; the
    // printed number counts from 1, so row 0 is "record 1".
    const engine::PakDirEntry& entry = listing->records[static_cast<std::size_t>(f.row)];
    lines.push_back("record " + std::to_string(f.row + 1) + " '" +
                    displayName(engine::entryName(entry)) + "': " + problemText(f, *listing));
  }
  std::string out;
  for (const std::string& line : lines) {
    out += line + '\n';
  }
  // The summary follows the problem lines and is printed even when there are none; its count takes
  // header and record problems together.
  out += displayPath(invocation.archive) + ": " + std::to_string(listing->announced) +
         " record(s), " +
         (lines.empty() ? std::string("no problem found")
                        : std::to_string(lines.size()) + " problem(s)") +
         '\n';
  console.out << out;
  // A single problem of either kind is enough for kExitTrouble.
  return lines.empty() ? kExitOk : kExitTrouble;
}

}  // namespace lundrove::cli
