// list: the entries of an archive, as names, columns or JSON.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/listing.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "cli/record_problems.h"
#include "cli/run.h"
#include "cli/verbs.h"
#include "engine/archive_check.h"
#include "engine/pak_format.h"

namespace lundrove::cli {
namespace {

using engine::DirectoryListing;
using engine::PakDirEntry;
using engine::RecordFinding;

// Prints an archive's directory in one of three forms and reports damage beside it. listArchive
// reads the directory, has the records checked, writes the chosen form to standard output and then
// sends any complaints to standard error, so a damaged archive still yields the records that could
// be read. The formatters touch no stream: each builds its whole text as a string. Findings appear
// in the JSON form; the other two forms leave them out, though damage still shows in the complaint
// and the exit status.
std::string names(const DirectoryListing& listing) {
  std::string out;
  for (const PakDirEntry& e : listing.records) {
    out += displayName(engine::entryName(e));
    out += '\n';
  }
  return out;
}

// Text wider than the column comes back unchanged: the min keeps the unsigned subtraction from
// wrapping to a huge count. "140" in width 5 gets two spaces.
std::string padded(const std::string& text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

// Size and position right-aligned in columns as wide as their widest value.
std::string columns(const DirectoryListing& listing) {
  // Two passes are needed, since no row can be padded until the widest value is known. Sizes 7 and
  // 1200 give width 4, so 7 gets three spaces.
  std::size_t sizeWidth = 0;
  std::size_t positionWidth = 0;
  for (const PakDirEntry& e : listing.records) {
    sizeWidth = std::max(sizeWidth, std::to_string(e.fileLen).size());
    positionWidth = std::max(positionWidth, std::to_string(e.filePos).size());
  }
  std::string out;
  for (const PakDirEntry& e : listing.records) {
    out += padded(std::to_string(e.fileLen), sizeWidth) + "  " +
           padded(std::to_string(e.filePos), positionWidth) + "  " +
           displayName(engine::entryName(e)) + '\n';
  }
  return out;
}

std::string json(const std::string& userPath, const DirectoryListing& listing,
                 const std::vector<RecordFinding>& findings) {
  std::string out = "{\"archive\": " + jsonText(userPath);
  if (listing.missing() > 0) {
    out += ", \"missing_records\": " + std::to_string(listing.missing()) +
           ", \"missing_why\": " + jsonText(missingText(listing));
  }
  out += ", \"entries\": [";
  // One cursor walks the findings beside the rows, so they must be in ascending row order; a
  // finding for an earlier row would stop the cursor and hide all that follow. With findings for
  // rows 0, 0 and 2, row 0 takes two, row 1 none and row 2 the last.
  auto finding = findings.begin();
  for (std::size_t row = 0; row < listing.records.size(); ++row) {
    const PakDirEntry& e = listing.records[row];
    out += row == 0 ? "\n  " : ",\n  ";
    out += "{\"name\": " + jsonName(engine::entryName(e)) +
           ", \"size\": " + std::to_string(e.fileLen) +
           ", \"position\": " + std::to_string(e.filePos);
    std::string problems;
    for (; finding != findings.end() && finding->row == static_cast<int>(row); ++finding) {
      problems += problems.empty() ? "" : ", ";
      problems += jsonText(problemText(*finding, listing));
    }
    if (!problems.empty()) {
      out += ", \"problems\": [" + problems + "]";
    }
    out += "}";
  }
  // With no records the closing bracket stays on the same line, giving "entries": [].
  return out + (listing.records.empty() ? "]}\n" : "\n]}\n");
}

}  // namespace

int listArchive(const Invocation& invocation, Console& console) {
  const std::optional<DirectoryListing> listing = readListing(console, invocation.archive);
  if (!listing) {
    return kExitTrouble;
  }
  const std::vector<RecordFinding> findings = engine::checkRecords(*listing);
  // JSON wins when both forms are asked for.
  console.out << (invocation.json       ? json(invocation.archive, *listing, findings)
                  : invocation.longList ? columns(*listing)
                                        : names(*listing));
  // Overlaps, name problems and duplicates are not counted here, so they leave the exit status
  // alone.
  const auto damaged = std::count_if(findings.begin(), findings.end(),
                                     [](const RecordFinding& f) { return isDamage(f.problem); });
  if (listing->missing() > 0) {
    complain(console, displayPath(invocation.archive) + ": damaged: " + missingText(*listing));
  }
  if (damaged > 0) {
    complain(console, displayPath(invocation.archive) + ": damaged: " + std::to_string(damaged) +
                          " record(s) point outside the file (see 'lundrove-pak check')");
  }
  return damaged > 0 || listing->missing() > 0 ? kExitTrouble : kExitOk;
}

}  // namespace lundrove::cli
