// extract: entries written below a folder, their folders kept.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/archive_session.h"
#include "cli/entry_bytes.h"
#include "cli/listing.h"
#include "cli/messages.h"
#include "cli/name_lists.h"
#include "cli/names.h"
#include "cli/progress_line.h"
#include "cli/run.h"
#include "cli/system_paths.h"
#include "cli/verbs.h"
#include "engine/failure.h"
#include "engine/pak_format.h"
#include "engine/tree_extraction.h"
#include "system/win1252.h"

namespace lundrove::cli {
namespace {

using engine::Failure;
using engine::FailureKind;

// Where an output is, as the user would type it: the folder of -C and the
// path below it, with the system's own separator ("\" on Windows).
std::string outputPath(const std::string& folder, const std::string& relative) {
  std::string path = folder.empty() ? relative : folder + "/" + relative;
  if (kSystemPathRules.backslashSeparates) {
    std::replace(path.begin(), path.end(), '/', '\\');
  }
  return path;
}

// Why Windows would not keep `part` (Windows-1252) as a file name.
std::string windowsNameReason(std::string_view part) {
  switch (engine::windowsNameProblem(*system::win1252ToUtf8(part))) {
    case engine::WindowsNameProblem::kDeviceName:
      return "\"" + displayName(part) + "\" is the name of a device on Windows";
    case engine::WindowsNameProblem::kTrailingDotOrSpace:
      return "\"" + displayName(part) +
             "\" ends in a dot or a space, which Windows drops from file names";
    case engine::WindowsNameProblem::kReservedCharacter:
      return "\"" + displayName(part) + "\" holds a character Windows does not allow in names";
    case engine::WindowsNameProblem::kNone:
      break;
  }
  return {};
}

// Why a name gives no path inside the folder, from what it holds.
std::string unusableNameReason(std::string_view name, bool flat) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (!name.empty() && separator(name.front())) {
    return "the name is absolute";
  }
  if (name.size() >= 2 && name[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(name[0])) != 0) {
    return "the name starts with a drive letter";
  }
  if (std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20u || byte == 0x7Fu;
      })) {
    return "the name holds a control character";
  }
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = start;
    while (end < name.size() && !separator(name[end])) {
      ++end;
    }
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      return "the name holds a \"..\" part";
    }
    if (kSystemPathRules.windowsNames && (!flat || end == name.size())) {
      if (std::string why = windowsNameReason(part); !why.empty()) {
        return why;
      }
    }
    start = end + 1;
  }
  return "the name names no file";
}

// "entry 'x' (record 3): DIR/x: cannot create: ..." and the like.
std::string extractionMessage(const engine::ArchiveState& state, const std::string& folder,
                              bool flat, const Failure& f) {
  const std::string output = displayPath(outputPath(folder, f.path));
  switch (f.kind) {
    case FailureKind::kCannotCreate:
      if (f.osError == EEXIST) {
        return entryLabel(state, f.row) + ": " + output + " exists; kept (--keep-old-files)";
      }
      if (f.osError == ELOOP || f.osError == ENOTDIR) {
        return entryLabel(state, f.row) + ": " + output +
               ": a link or a file stands where a folder should be; not followed";
      }
      return entryLabel(state, f.row) + ": " + output + ": " + failureReason(f);
    case FailureKind::kWriteFailed:
    case FailureKind::kOutputIsSource:
      return entryLabel(state, f.row) + ": " + output + ": " + failureReason(f);
    case FailureKind::kUnusableTitle:
      return entryLabel(state, f.row) + ": not written: " + unusableNameReason(f.path, flat);
    case FailureKind::kSourceShort:
      return entryLabel(state, f.row) + ": the archive " + failureReason(f) +
             "; what it holds was written";
    default:
      return entryLabel(state, f.row) + ": " + failureReason(f);
  }
}

// -v: the name of every row written, as list shows it.
void printNames(Console& console, const engine::ArchiveState& state, const std::vector<int>& rows,
                const std::vector<bool>& failed) {
  std::string out;
  for (const int row : rows) {
    if (!failed[static_cast<std::size_t>(row)]) {
      out += displayName(engine::entryName(state.table().row(row).entry));
      out += '\n';
    }
  }
  console.out << out;
}

}  // namespace

int extractEntries(const Invocation& invocation, Console& console) {
  std::optional<Session> session = openSession(console, invocation.archive);
  if (!session) {
    return kExitTrouble;
  }
  engine::ArchiveState& state = *session->state;
  const std::optional<EntryPicking> picking = entryPickingOf(console, invocation);
  if (!picking) {
    return kExitTrouble;
  }
  int unmatched = 0;
  std::vector<int> rows = selectRows(console, state, *picking, unmatched);
  if (invocation.toStdout) {
    // Records the file lacks are in the table as empty rows: they give no
    // bytes, and make the run a failure.
    const std::optional<engine::DirectoryListing> listing =
        readListing(console, invocation.archive);
    if (!listing) {
      return kExitTrouble;
    }
    bool whole = true;
    if (listing->missing() > 0) {
      complain(console, displayPath(invocation.archive) + ": damaged: " + missingText(*listing));
      std::erase_if(
          rows, [&](int row) { return static_cast<std::size_t>(row) >= listing->records.size(); });
      whole = false;
    }
    whole = writeEntryBytes(console, state, rows) && whole;
    return whole && unmatched == 0 ? kExitOk : kExitTrouble;
  }
  const std::string folder = invocation.folder.value_or("");
  engine::TreeExtractionOptions options;
  options.flat = invocation.flat;
  options.keepOld = invocation.keepOld;
  ProgressLine progress(console.err, console.errIsTerminal && !invocation.quiet);
  const engine::TreeExtractionReport report =
      engine::extractTree(state, folder, rows, options, progress);
  std::vector<bool> failed(static_cast<std::size_t>(state.table().rowCount()), false);
  bool folderFailed = false;
  for (const Failure& f : report.failures) {
    if (f.row < 0 && f.kind == FailureKind::kCannotCreate) {
      complain(console, displayPath(f.path.empty() ? "." : f.path) +
                            ": cannot open the folder: " + std::strerror(f.osError));
    } else if (f.row < 0) {
      complain(console, displayPath(f.path) + ": " + failureReason(f));
    } else {
      complain(console, extractionMessage(state, folder, invocation.flat, f));
    }
    if (f.row >= 0 && f.row < state.table().rowCount()) {
      failed[static_cast<std::size_t>(f.row)] = true;
    } else {
      folderFailed = true;
    }
  }
  for (const engine::SameOutput& same : report.sameOutputs) {
    complain(console, entryLabel(state, same.earlierRow) + " and " +
                          entryLabel(state, same.laterRow) + " give the same output " +
                          displayPath(outputPath(folder, same.path)) + "; the later one stays");
  }
  if (invocation.verbose && !folderFailed) {
    printNames(console, state, rows, failed);
  }
  return report.ok() && unmatched == 0 ? kExitOk : kExitTrouble;
}

}  // namespace lundrove::cli
