// create, add and delete: a new archive written through the engine's rebuild,
// which replaces the file only once the new one is complete; add and delete
// change an existing archive in place where that is safe.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "cli/archive_session.h"
#include "cli/file_gathering.h"
#include "cli/messages.h"
#include "cli/name_lists.h"
#include "cli/names.h"
#include "cli/progress_line.h"
#include "cli/run.h"
#include "cli/system_paths.h"
#include "cli/verbs.h"
#include "cli/working_folder.h"
#include "engine/entry_edits.h"
#include "engine/in_place_edit.h"
#include "engine/pak_format.h"
#include "engine/rebuild.h"
#include "system/file.h"

namespace lundrove::cli {
namespace {

// Adds the files to the table, replacing live rows of the same name when
// `replace` is set. False after a message for each file that could not be.
bool addToTable(Console& console, Session& session, const std::vector<FileToStore>& files,
                bool replace) {
  engine::ArchiveState& state = *session.state;
  if (replace) {
    // One pass over the table for every name added, whatever their number.
    std::unordered_set<std::string_view> names;
    names.reserve(files.size());
    for (const FileToStore& file : files) {
      names.insert(file.name);
    }
    for (int row = 0; row < state.table().rowCount(); ++row) {
      const engine::EntryRow& r = state.table().row(row);
      if (r.inUse == 1 && names.contains(engine::entryName(r.entry))) {
        (void)engine::deleteRow(state, row);
      }
    }
  }
  bool ok = true;
  for (const FileToStore& file : files) {
    const engine::Status added =
        engine::addExternalFile(state, file.absoluteSource, file.name, file.identity).status;
    if (!added.ok()) {
      const engine::Failure& f = added.failure();
      complain(console, displayPath(file.source) + ": " + failureReason(f) + "; nothing written");
      ok = false;
      if (added.failure().kind == engine::FailureKind::kTableFull) {
        break;
      }
    }
  }
  return ok;
}

// What the edit concerned, for a failure's message: the row's file, the
// row, or the archive.
std::string failureSubject(const Session& session, const engine::Failure& f) {
  const engine::ArchiveState& state = *session.state;
  if (f.row >= 0 && f.row < state.table().rowCount() && !f.path.empty() &&
      f.path != state.archivePath()) {
    return displayPath(f.path);
  }
  if (f.row >= 0) {
    return displayPath(session.userPath) + ": " + entryLabel(state, f.row);
  }
  return displayPath(session.userPath);
}

// Why an edit rewrote the archive whole, for -v; empty when it was asked
// for or there was nothing to change in place.
std::string rewriteReason(engine::RewriteReason why) {
  switch (why) {
    case engine::RewriteReason::kHeaderShared:
      return "its directory or an entry's data lie in the header";
    case engine::RewriteReason::kPastTheEnd:
    case engine::RewriteReason::kNoDataInFile:
      return "it is damaged";
    case engine::RewriteReason::kPathElsewhere:
      return "the path names another file than the one read";
    case engine::RewriteReason::kNotWritable:
      return "it cannot be opened for writing";
    case engine::RewriteReason::kWriteRefused:
      return "the file system refused to append to it";
    case engine::RewriteReason::kPastTwoGiB:
      return "appended to, it would pass 2 GiB";
    case engine::RewriteReason::kMostlyGaps:
      return "more than half of it would be gaps";
    case engine::RewriteReason::kNone:
    case engine::RewriteReason::kAsked:
    case engine::RewriteReason::kNoArchive:
      break;
  }
  return {};
}

// How the table reaches the archive: a new one is written whole; an existing
// one is changed in place unless that cannot be done safely (or --compact
// asks for the rewrite).
enum class Writing { kNew, kEdit, kCompactEdit };

// Writes the table as the archive. The message of a failure says that the
// archive on disk is as it was, or that none was written.
int writeArchive(Console& console, Session& session, const Invocation& invocation, Writing writing,
                 bool existed) {
  engine::ArchiveState& state = *session.state;
  // A file of several names keeps the old bytes under its other names when
  // it is rewritten: the rename gives the new archive this name alone. In
  // place, every name sees the edit.
  std::uint64_t names = 0;
  if (!state.archiveHandle().isOpen() || state.archiveHandle().linkCount(names) != 0) {
    names = 0;
  }
  ProgressLine progress(console.err, console.errIsTerminal && !invocation.quiet);
  engine::EditResult result;
  if (writing == Writing::kNew) {
    result = {engine::rebuildArchive(state, state.archivePath(), progress),
              engine::RewriteReason::kNoArchive, 0};
  } else {
    result = engine::editArchive(state, {writing == Writing::kCompactEdit}, progress);
  }
  if (result.ok()) {
    if (const std::string why = rewriteReason(result.rewritten);
        invocation.verbose && !why.empty()) {
      complain(console, displayPath(session.userPath) + ": rewritten whole, as " + why);
    }
    if (names > 1 && result.rewritten != engine::RewriteReason::kNone) {
      complain(console, displayPath(session.userPath) + ": the archive had " +
                            std::to_string(names) +
                            " names (hard links); the others keep the old archive");
    }
    return kExitOk;
  }
  const engine::Failure& f = result.status.failure();
  if (f.kind == engine::FailureKind::kNotDurable) {
    // The new archive stands: only its surviving a power cut is in doubt.
    complain(console, failureSubject(session, f) + ": " + failureReason(f));
    return kExitTrouble;
  }
  complain(console,
           failureSubject(session, f) + ": " + failureReason(f) + "; " +
               (existed ? displayPath(session.userPath) + " unchanged" : "nothing written"));
  return kExitTrouble;
}

// -v: one name a line, as list shows it.
void printNames(Console& console, const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    out += displayName(name);
    out += '\n';
  }
  console.out << out;
}

// The PATH operands and the paths of -T; nullopt after a message when the
// latter cannot be read.
std::optional<std::vector<std::string>> pathsToStore(Console& console,
                                                     const Invocation& invocation) {
  std::vector<std::string> paths = invocation.operands;
  if (invocation.filesFrom) {
    const std::optional<std::vector<std::string>> listed =
        readNameList(console, *invocation.filesFrom, invocation.nullSeparated);
    if (!listed) {
      return std::nullopt;
    }
    paths.insert(paths.end(), listed->begin(), listed->end());
  }
  return paths;
}

// Whether nothing at all stands at the archive's path, so that add makes
// a new archive there as create does.
bool archiveIsMissing(const std::string& userPath) {
  std::uint64_t size = 0;
  return system::regularFileSize(userPath, size) == ENOENT &&
         !std::filesystem::is_symlink(fsPathOf(userPath));
}

// Create and add: the files gathered below the folder of -C (entered for
// the time of the work) go into the table, then the table is written.
int storeFiles(const Invocation& invocation, Console& console, bool intoExisting) {
  std::optional<std::vector<std::string>> paths = pathsToStore(console, invocation);
  if (!paths) {
    return kExitTrouble;
  }
  // The system's own reading: a "\\?\" path is already absolute and stays
  // as it is.
  std::string enginePath;
  if (invocation.folder) {
    if (const int rc = system::absolutePath(invocation.archive, enginePath); rc != 0) {
      complain(console, displayPath(invocation.archive) + ": " + systemReason(rc));
      return kExitTrouble;
    }
  }
  // Whether an archive stands there is looked at in this edit's turn: an
  // edit that made it meanwhile has put it in place.
  Session session = newSession(invocation.archive, enginePath);
  if (!lockForEdit(console, session)) {
    return kExitTrouble;
  }
  if (intoExisting && archiveIsMissing(invocation.archive)) {
    intoExisting = false;
    if (invocation.verbose) {
      complain(console, displayPath(invocation.archive) + ": no such archive; making a new one");
    }
  }
  if (intoExisting ? !loadSession(console, session, Access::kEdit)
                   : !lockFileToReplace(console, session)) {
    return kExitTrouble;
  }
  const std::optional<system::FileIdentity>& archive = session.identity;
  std::vector<std::string> excludes;
  for (const std::string& typed : invocation.excludes) {
    if (std::optional<std::string> pattern = enginePattern(typed)) {
      excludes.push_back(std::move(*pattern));
    }
  }
  WorkingFolder folder;
  if (invocation.folder) {
    if (const std::string why = folder.enter(*invocation.folder); !why.empty()) {
      complain(console, displayPath(*invocation.folder) + ": cannot enter the folder: " + why);
      return kExitTrouble;
    }
  }
  const std::optional<std::vector<FileToStore>> files =
      gatherFiles(console, *paths, archive, invocation.archive, excludes,
                  session.editLock ? session.editLock->identity() : std::nullopt);
  if (!files || !addToTable(console, session, *files, intoExisting)) {
    return kExitTrouble;
  }
  const Writing writing = !intoExisting        ? Writing::kNew
                          : invocation.compact ? Writing::kCompactEdit
                                               : Writing::kEdit;
  const int status = writeArchive(console, session, invocation, writing, archive.has_value());
  if (status == kExitOk && invocation.verbose) {
    std::vector<std::string> names;
    for (const FileToStore& file : *files) {
      names.push_back(file.name);
    }
    printNames(console, names);
  }
  return status;
}

}  // namespace

int createArchive(const Invocation& invocation, Console& console) {
  return storeFiles(invocation, console, false);
}

int addEntries(const Invocation& invocation, Console& console) {
  return storeFiles(invocation, console, true);
}

int deleteEntries(const Invocation& invocation, Console& console) {
  std::optional<Session> session = openSession(console, invocation.archive, {}, Access::kEdit);
  if (!session) {
    return kExitTrouble;
  }
  EntryPicking picking;
  picking.patterns = invocation.operands;
  int unmatched = 0;
  const std::vector<int> rows = selectRows(console, *session->state, picking, unmatched);
  if (unmatched > 0) {
    complain(console, displayPath(invocation.archive) + ": unchanged");
    return kExitTrouble;
  }
  std::vector<std::string> names;
  for (const int row : rows) {
    names.emplace_back(engine::entryName(session->state->table().row(row).entry));
    (void)engine::deleteRow(*session->state, row);
  }
  const int status =
      writeArchive(console, *session, invocation,
                   invocation.compact ? Writing::kCompactEdit : Writing::kEdit, true);
  if (status == kExitOk && invocation.verbose) {
    printNames(console, names);
  }
  return status;
}

}  // namespace lundrove::cli
