// list: the entries of an archive, as names, columns or JSON.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/archive_session.h"
#include "cli/entry_reading.h"
#include "cli/listing.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "cli/record_problems.h"
#include "cli/run.h"
#include "cli/sha256.h"
#include "cli/streamed_text.h"
#include "cli/verbs.h"
#include "engine/archive_check.h"
#include "engine/pak_format.h"

namespace lundrove::cli {
namespace {

using engine::DirectoryListing;
using engine::PakDirEntry;
using engine::RecordFinding;

// The records listed, and their checksums when asked for (nullopt for a
// record whose bytes cannot be read).
struct Listed {
  // Indexes into listing.records, counted from 0 and in ascending order. json() walks the findings
  // alongside them and listArchive() runs binary_search over them, so an unsorted list would lose
  // problems from the output.
  std::vector<int> rows;
  std::vector<std::optional<Sha256::Digest>> digests;  // one per row listed, or none
};

void names(const DirectoryListing& listing, const Listed& listed, StreamedText& out) {
  for (const int row : listed.rows) {
    out << displayName(engine::entryName(listing.records[static_cast<std::size_t>(row)])) << '\n';
  }
}

// The min keeps the unsigned subtraction from wrapping when the text is wider than the column:
// padded("42", 5) gives three spaces and "42", while padded("12345", 3) gives the text unchanged.
std::string padded(const std::string& text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

// Size and position right-aligned in columns as wide as their widest value,
// and the checksum when asked for.
void columns(const DirectoryListing& listing, const Listed& listed, StreamedText& out) {
  // Widths are measured in a pass of their own, since the first line can only be padded once the
  // widest value is known. Only the listed rows count: sizes 7 and 1200 give a width of 4, however
  // large the sizes of other records are.
  std::size_t sizeWidth = 0;
  std::size_t positionWidth = 0;
  for (const int row : listed.rows) {
    const PakDirEntry& e = listing.records[static_cast<std::size_t>(row)];
    sizeWidth = std::max(sizeWidth, std::to_string(e.fileLen).size());
    positionWidth = std::max(positionWidth, std::to_string(e.filePos).size());
  }
  for (std::size_t i = 0; i < listed.rows.size(); ++i) {
    const PakDirEntry& e = listing.records[static_cast<std::size_t>(listed.rows[i])];
    out << padded(std::to_string(e.fileLen), sizeWidth) << "  "
        << padded(std::to_string(e.filePos), positionWidth) << "  ";
    if (!listed.digests.empty()) {
      const std::optional<Sha256::Digest>& digest = listed.digests[i];
      // A SHA-256 checksum is 64 hex digits, so a dash and 63 spaces keep the names aligned when a
      // record has no checksum.
      out << (digest ? Sha256::hex(*digest) : "-" + std::string(63, ' ')) << "  ";
    }
    out << displayName(engine::entryName(e)) << '\n';
  }
}

void json(const std::string& userPath, const DirectoryListing& listing, const Listed& listed,
          const std::vector<RecordFinding>& findings, StreamedText& out) {
  out << "{\"archive\": " << jsonText(userPath);
  // These two keys appear only when records are missing, so a reader must treat their absence as a
  // complete directory.
  if (listing.missing() > 0) {
    out << ", \"missing_records\": " << std::to_string(listing.missing())
        << ", \"missing_why\": " << jsonText(missingText(listing));
  }
  out << ", \"entries\": [";
  auto finding = findings.begin();  // in row order, as the rows listed
  for (std::size_t i = 0; i < listed.rows.size(); ++i) {
    const int row = listed.rows[i];
    const PakDirEntry& e = listing.records[static_cast<std::size_t>(row)];
    // The separator goes before each entry but the first, so no comma trails the last one, which
    // JSON would not allow.
    out << (i == 0 ? "\n  " : ",\n  ");
    out << "{\"name\": " << jsonName(engine::entryName(e))
        << ", \"size\": " << std::to_string(e.fileLen)
        << ", \"position\": " << std::to_string(e.filePos);
    if (!listed.digests.empty()) {
      const std::optional<Sha256::Digest>& digest = listed.digests[i];
      out << ", \"sha256\": " << (digest ? "\"" + Sha256::hex(*digest) + "\"" : "null");
    }
    std::string problems;
    // The iterator is shared by all rows and only moves forward, so both lists are walked once.
    // With rows 2 and 5 and findings for rows 2, 2 and 5, the first row takes two findings and
    // stops at the third, which row 5 then takes. A finding for a row not listed would be stepped
    // over.
    for (; finding != findings.end() && finding->row <= row; ++finding) {
      if (finding->row == row) {
        problems += problems.empty() ? "" : ", ";
        problems += jsonText(problemText(*finding, listing));
      }
    }
    if (!problems.empty()) {
      out << ", \"problems\": [" << problems << "]";
    }
    out << "}";
  }
  // With no rows the array closes on the same line, giving "[]"; otherwise the bracket goes on a
  // line of its own.
  out << (listed.rows.empty() ? "]}\n" : "\n]}\n");
}

// The checksum of every record listed; false after a message when the
// archive cannot be read for them.
bool addDigests(Console& console, const std::string& userPath, const DirectoryListing& listing,
                Listed& listed) {
  const std::optional<ArchiveFile> archive = openArchiveFile(console, userPath, listing);
  if (!archive) {
    return false;
  }
  // Sized before the parallel work starts: each call then writes only the element of its own
  // index, and the vector never reallocates under the others. An element left as nullopt stands
  // for a record that could not be read.
  listed.digests.resize(listed.rows.size());
  runInParallel(listed.rows.size(), [&](std::size_t i) {
    listed.digests[i] =
        recordDigest(*archive, listing.records[static_cast<std::size_t>(listed.rows[i])]);
  });
  return true;
}

}  // namespace

// Whatever can end the verb early (reading the directory, opening the archive for checksums) comes
// before the listing is written, so such a failure leaves no partial listing on standard output.
// Problems found in the records do not stop the listing; they are reported after it and decide the
// exit code.
int listArchive(const Invocation& invocation, Console& console) {
  const std::optional<DirectoryListing> listing = readListing(console, invocation.archive);
  if (!listing) {
    return kExitTrouble;
  }
  // One element for each record, in record order, so that a position in this vector is also the
  // record's row.
  std::vector<std::optional<std::string_view>> recordNames;
  recordNames.reserve(listing->records.size());
  for (const PakDirEntry& e : listing->records) {
    recordNames.emplace_back(engine::entryName(e));
  }
  EntryPicking picking;
  picking.patterns = invocation.operands;
  int unmatched = 0;
  Listed listed;
  listed.rows = pickRows(console, recordNames, picking, unmatched);
  if (invocation.sha256 && !addDigests(console, invocation.archive, *listing, listed)) {
    return kExitTrouble;
  }
  std::vector<RecordFinding> findings = engine::checkRecords(*listing);
  // Only the problems of the records listed count.
  std::erase_if(findings, [&](const RecordFinding& f) {
    // The search relies on the rows being in ascending order. Dropping the other findings here
    // means that a damaged record the patterns did not pick affects neither the JSON nor the exit
    // code.
    return !std::binary_search(listed.rows.begin(), listed.rows.end(), f.row);
  });
  {
    // The inner block ends the life of the stream before the messages below are written.
    StreamedText out(console.out);
    // JSON wins when both it and the long list are asked for.
    if (invocation.json) {
      json(invocation.archive, *listing, listed, findings, out);
    } else if (invocation.longList) {
      columns(*listing, listed, out);
    } else {
      names(*listing, listed, out);
    }
  }
  // Findings that isDamage() does not accept still show in the JSON, but they lead to no message
  // and leave the exit code alone.
  const auto damaged = std::count_if(findings.begin(), findings.end(),
                                     [](const RecordFinding& f) { return isDamage(f.problem); });
  // The header and the directory as a whole, then the records listed.
  const std::vector<engine::DirectoryProblem> whole = engine::checkDirectory(*listing);
  for (const engine::DirectoryProblem problem : whole) {
    complain(console, displayPath(invocation.archive) +
                          ": damaged: " + directoryProblemText(problem, *listing));
  }
  if (damaged > 0) {
    complain(console, displayPath(invocation.archive) + ": damaged: " + std::to_string(damaged) +
                          " record(s) point outside the file (see 'lundrove-pak check')");
  }
  std::size_t unread = 0;  // records inside the file whose bytes could not be read
  // Without checksums the vector is empty and the loop does nothing. A record that is not inside
  // the file is not counted, since a missing checksum is to be expected there.
  for (std::size_t i = 0; i < listed.digests.size(); ++i) {
    const PakDirEntry& e = listing->records[static_cast<std::size_t>(listed.rows[i])];
    if (!listed.digests[i] && recordInside(e, listing->fileSize)) {
      ++unread;
    }
  }
  if (unread > 0) {
    complain(console, displayPath(invocation.archive) + ": " + std::to_string(unread) +
                          " record(s) could not be read for their checksum");
  }
  // The conditional applies to the whole chain of ||, so any one of the four conditions gives
  // kExitTrouble, even though the listing itself was written.
  return damaged > 0 || !whole.empty() || unmatched > 0 || unread > 0 ? kExitTrouble : kExitOk;
}

}  // namespace lundrove::cli
