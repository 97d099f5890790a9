// check: every problem of every record, one line each, and the bytes in gaps.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/listing.h"
#include "cli/names.h"
#include "cli/record_problems.h"
#include "cli/run.h"
#include "cli/streamed_text.h"
#include "cli/verbs.h"
#include "engine/archive_check.h"
#include "engine/archive_gaps.h"
#include "engine/pak_format.h"

namespace lundrove::cli {
namespace {

// Problems of the header and of the directory as a whole.
std::vector<std::string> headerProblems(const engine::DirectoryListing& listing) {
  std::vector<std::string> problems;
  for (const engine::DirectoryProblem problem : engine::checkDirectory(listing)) {
    problems.push_back(directoryProblemText(problem, listing));
  }
  return problems;
}

}  // namespace

// Prints problems of the whole directory first, then those of single records, then one summary
// line that appears even when nothing is wrong. Without a listing it prints none of these and
// returns kExitTrouble.
int checkArchiveRecords(const Invocation& invocation, Console& console) {
  const std::optional<engine::DirectoryListing> listing = readListing(console, invocation.archive);
  if (!listing) {
    return kExitTrouble;
  }
  const std::vector<std::string> header = headerProblems(*listing);
  const std::vector<engine::RecordFinding> findings = engine::checkRecords(*listing);
  StreamedText out(console.out);
  for (const std::string& line : header) {
    out << line << '\n';
  }
  for (const engine::RecordFinding& f : findings) {
    // `row` counts from 0 and indexes the records directly, while the printed number counts from
    // 1: row 0 is shown as "record 1".
    const engine::PakDirEntry& entry = listing->records[static_cast<std::size_t>(f.row)];
    out << "record " << std::to_string(f.row + 1) << " '" << displayName(engine::entryName(entry))
        << "': " << problemText(f, *listing) << '\n';
  }
  // Both kinds count alike: 2 directory problems and 3 record findings give "5 problem(s)".
  const std::size_t problems = header.size() + findings.size();
  // Gaps are allowed: an archive changed in place has them.
  const std::uint64_t gaps = engine::gapBytes(*listing);
  // The record count shown is the listing's `announced`, not the size of `records`. The gaps part
  // is left out when there are none.
  out << displayPath(invocation.archive) << ": " << std::to_string(listing->announced)
      << " record(s), "
      << (problems == 0 ? std::string("no problem found")
                        : std::to_string(problems) + " problem(s)")
      << (gaps == 0 ? std::string() : ", " + std::to_string(gaps) + " byte(s) in gaps") << '\n';
  // Gaps don't affect the exit code: an archive with 16 bytes in gaps and no problems still
  // returns kExitOk.
  return problems == 0 ? kExitOk : kExitTrouble;
}

}  // namespace lundrove::cli
