// extract: entries written below a folder, their folders kept.
#include <algorithm>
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
#include "engine/extraction.h"
#include "engine/failure.h"
#include "engine/pak_format.h"

namespace lundrove::cli {
namespace {

using engine::Failure;
using engine::FailureKind;

// Where an output is, as the user would type it: the folder of -C and the
// path below it, with the system's own separator ("\" on Windows).
std::string outputPath(const std::string& folder, const std::string& relative) {
  // An empty folder adds no "/", which would make the path look absolute: "" with "maps/start.bsp"
  // stays as it is, and "out" gives "out/maps/start.bsp", or "out\maps\start.bsp" where
  // backslashes separate.
  std::string path = folder.empty() ? relative : folder + "/" + relative;
  if (kSystemPathRules.backslashSeparates) {
    std::replace(path.begin(), path.end(), '/', '\\');
  }
  return path;
}

// Why a name gives no output, from the engine's reason.
std::string unusableNameReason(const engine::NameRefusal& refusal) {
  const std::string part = "\"" + displayName(refusal.part) + "\"";
  // Without a default label, a compiler that checks switches over enums can point out a new
  // problem that has no sentence here.
  switch (refusal.problem) {
    case engine::NameProblem::kAbsolute:
      return "the name is absolute";
    case engine::NameProblem::kDriveLetter:
      return "the name starts with a drive letter";
    case engine::NameProblem::kControlCharacter:
      return "the name holds a control character";
    case engine::NameProblem::kDotDotPart:
      return "the name holds a \"..\" part";
    case engine::NameProblem::kWindowsDevice:
      return part + " is the name of a device on Windows";
    case engine::NameProblem::kWindowsTrailingDotOrSpace:
      return part + " ends in a dot or a space, which Windows drops from file names";
    case engine::NameProblem::kWindowsReservedCharacter:
      return part + " holds a character Windows does not allow in names";
    case engine::NameProblem::kNotWindows1252:
      return "not representable in Windows-1252";
    case engine::NameProblem::kNoFile:
    case engine::NameProblem::kNone:
      break;
  }
  return "the name names no file";
}

// An output's path in the report (relative to the folder) as the user would
// type it.
std::string shownOutput(const std::string& folder, const std::string& path) {
  return displayPath(outputPath(folder, path));
}

// "entry 'x' (record 3): DIR/x: cannot create: ..." and the like.
std::string extractionMessage(const engine::ArchiveState& state, const std::string& folder,
                              const engine::NameRefusal& refusal, const Failure& f) {
  // The failure's path is relative to the folder, so both are joined before it is shown.
  const std::string output = shownOutput(folder, f.path);
  switch (f.kind) {
    case FailureKind::kCannotCreate:
      // This wording names --keep-old-files, so it fits only an output that was already there; the
      // other causes of a failed creation are told apart below.
      if (f.osError == EEXIST) {
        return entryLabel(state, f.row) + ": " + output + " exists; kept (--keep-old-files)";
      }
      // ELOOP is how a refused symbolic link shows, ENOTDIR how a path part that is no folder
      // does; the system's own words for them would not tell the user that links are deliberately
      // not followed.
      if (f.osError == ELOOP || f.osError == ENOTDIR) {
        return entryLabel(state, f.row) + ": " + output +
               ": a link or a file stands where a folder should be; not followed";
      }
      return entryLabel(state, f.row) + ": " + output + ": " + failureReason(f);
    case FailureKind::kWriteFailed:
    case FailureKind::kOutputIsSource:
      return entryLabel(state, f.row) + ": " + output + ": " + failureReason(f);
    case FailureKind::kUnusableTitle:
      // The one kind that uses `refusal`; for the others its content does not matter.
      return entryLabel(state, f.row) + ": not written: " + unusableNameReason(refusal);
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
  // Gathered into one string and written once, in the order of the selection.
  std::string out;
  for (const int row : rows) {
    // `failed` is indexed by the row's number in the table, not by its place in `rows`.
    if (!failed[static_cast<std::size_t>(row)]) {
      out += displayName(engine::entryName(state.table().row(row).entry));
      out += '\n';
    }
  }
  console.out << out;
}

}  // namespace

// Opens the archive, settles which entries are meant, then either streams them or has the engine
// write files, and at last turns the engine's report into messages and an exit status. Trouble in
// the first two steps returns before any output is made.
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
  // This branch returns before the options for files are looked at and before any names are
  // printed, so -v cannot mix names into the entries' bytes.
  if (invocation.toStdout) {
    // Records the file lacks have no row: they were reported with the damage.
    const bool written = writeEntryBytes(console, state, rows);
    // Entries that were found are written even when another operand matched nothing or the archive
    // is damaged; only the exit status tells.
    return written && !session->damaged && unmatched == 0 ? kExitOk : kExitTrouble;
  }
  const std::string folder = invocation.folder.value_or("");
  engine::ExtractionOptions options;
  options.naming =
      invocation.flat ? engine::OutputNaming::kFileTitle : engine::OutputNaming::kFoldersKept;
  options.keepOld = invocation.keepOld;
  ProgressLine progress(console.err, console.errIsTerminal && !invocation.quiet);
  const engine::ExtractionReport report =
      engine::extractRows(state, folder, rows, options, progress);
  // The reasons of the unusable names, met in the same order as their failures.
  auto unusable = report.unusableNames.begin();
  // One flag for each row of the table, selected or not, so that a row number can index it
  // directly.
  std::vector<bool> failed(static_cast<std::size_t>(state.table().rowCount()), false);
  bool folderFailed = false;
  for (const Failure& f : report.failures) {
    engine::NameRefusal refusal;
    // Walks two lists in step. With failures for rows 2 (a write), 5 and 9 (names) and refusals
    // for 5 and 9, the iterator waits at 5 during row 2, then moves on twice. Were the orders to
    // differ, it would stay put and later names would lose their reasons. kNameNotRepresentable
    // must move it too, although its message does not use the refusal.
    if (unusable != report.unusableNames.end() && unusable->row == f.row &&
        (f.kind == FailureKind::kUnusableTitle || f.kind == FailureKind::kNameNotRepresentable)) {
      refusal = (unusable++)->refusal;
    }
    // A negative row means the failure belongs to no entry; an empty path is the current folder,
    // shown as ".".
    if (f.row < 0 && f.kind == FailureKind::kCannotCreate) {
      complain(console, displayPath(f.path.empty() ? "." : f.path) +
                            ": cannot open the folder: " + systemReason(f.osError));
    } else if (f.row < 0) {
      complain(console, displayPath(f.path) + ": " + failureReason(f));
    } else {
      complain(console, extractionMessage(state, folder, refusal, f));
    }
    if (f.row >= 0 && f.row < state.table().rowCount()) {
      failed[static_cast<std::size_t>(f.row)] = true;
    } else {
      // With no row to mark, it cannot be said which entries were written, so -v then prints no
      // names at all.
      folderFailed = true;
    }
  }
  // With --flat, "a/x.txt" and "b/x.txt" both become "x.txt". That is no failure of either row, so
  // -v still prints both names, but the exit status below becomes trouble.
  for (const engine::Replacement& same : report.replaced) {
    complain(console, entryLabel(state, same.row) + " and " + entryLabel(state, same.byRow) +
                          " give the same output " + shownOutput(folder, same.path) +
                          "; the later one stays");
  }
  if (invocation.verbose && !folderFailed) {
    printNames(console, state, rows, failed);
  }
  return report.ok() && report.replaced.empty() && unmatched == 0 && !session->damaged
             ? kExitOk
             : kExitTrouble;
}

}  // namespace lundrove::cli
