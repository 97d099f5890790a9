// create, add and delete: a new archive written through the engine's rebuild,
// which replaces the file only once the new one is complete.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/archive_session.h"
#include "cli/file_gathering.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "cli/progress_line.h"
#include "cli/run.h"
#include "cli/system_paths.h"
#include "cli/verbs.h"
#include "cli/working_folder.h"
#include "engine/entry_edits.h"
#include "engine/pak_format.h"
#include "engine/rebuild.h"
#include "system/win1252.h"

namespace lundrove::cli {
namespace {

// The identity of the file at the archive's path, when there is one.
std::optional<system::FileIdentity> archiveIdentity(const std::string& userPath) {
  system::FileIdentity id;
  if (system::identityOf(userPath, id) != 0) {
    return std::nullopt;
  }
  return id;
}

// Adds the files to the table, replacing live rows of the same name when
// `replace` is set. False after a message for each file that could not be.
bool addToTable(Console& console, Session& session, const std::vector<FileToStore>& files,
                bool replace) {
  engine::ArchiveState& state = *session.state;
  NoList list;
  bool ok = true;
  for (const FileToStore& file : files) {
    for (int row = 0; replace && row < state.table().rowCount(); ++row) {
      const engine::EntryRow& r = state.table().row(row);
      if (r.inUse == 1 && engine::entryName(r.entry) == file.name) {
        engine::deleteRow(state, list, row);
      }
    }
    const engine::Status added = engine::addExternalFile(state, list, file.source, file.name);
    if (!added.ok()) {
      complain(console, displayName(file.source) + ": " + failureReason(added.failure()) +
                            "; nothing written");
      ok = false;
      if (added.failure().kind == engine::FailureKind::kTableFull) {
        break;
      }
    }
  }
  return ok;
}

// Writes the table as the archive. The message of a failure says that the
// archive on disk is as it was (`existed`) or that none was written.
int writeArchive(Console& console, Session& session, bool quiet, bool existed) {
  engine::ArchiveState& state = *session.state;
  ProgressLine progress(console.err, console.errIsTerminal && !quiet);
  const engine::Status status = engine::rebuildArchive(state, state.archivePath(), progress);
  if (status.ok()) {
    return kExitOk;
  }
  const engine::Failure& f = status.failure();
  std::string subject = displayPath(session.userPath);
  if (f.row >= 0 && f.row < state.table().rowCount() && f.path != state.archivePath()) {
    subject = displayName(f.path);
  } else if (f.row >= 0) {
    subject += ": " + entryLabel(state, f.row);
  }
  complain(console,
           subject + ": " + failureReason(f) + "; " +
               (existed ? displayPath(session.userPath) + " unchanged" : "nothing written"));
  return kExitTrouble;
}

// Create and add: the files gathered below the folder of -C (entered for
// the time of the work) go into the table, then the table is written.
int storeFiles(const Invocation& invocation, Console& console, bool intoExisting) {
  std::error_code ec;
  const std::string enginePath =
      invocation.folder ? utf8Of(std::filesystem::absolute(fsPathOf(invocation.archive), ec)) : "";
  if (ec) {
    complain(console, displayPath(invocation.archive) + ": " + systemReason(ec));
    return kExitTrouble;
  }
  std::optional<Session> session = intoExisting
                                       ? openSession(console, invocation.archive, enginePath)
                                       : newSession(console, invocation.archive, enginePath);
  if (!session) {
    return kExitTrouble;
  }
  const std::optional<system::FileIdentity> archive = archiveIdentity(invocation.archive);
  WorkingFolder folder;
  if (invocation.folder) {
    if (const std::string why = folder.enter(*invocation.folder); !why.empty()) {
      complain(console, displayPath(*invocation.folder) + ": cannot enter the folder: " + why);
      return kExitTrouble;
    }
  }
  const std::optional<std::vector<FileToStore>> files =
      gatherFiles(console, invocation.operands, archive, invocation.archive);
  if (!files || !addToTable(console, *session, *files, intoExisting)) {
    return kExitTrouble;
  }
  return writeArchive(console, *session, invocation.quiet, archive.has_value());
}

}  // namespace

int createArchive(const Invocation& invocation, Console& console) {
  return storeFiles(invocation, console, false);
}

int addEntries(const Invocation& invocation, Console& console) {
  return storeFiles(invocation, console, true);
}

int deleteEntries(const Invocation& invocation, Console& console) {
  std::optional<Session> session = openSession(console, invocation.archive);
  if (!session) {
    return kExitTrouble;
  }
  int unmatched = 0;
  const std::vector<int> rows =
      selectRows(console, *session->state, invocation.operands, unmatched);
  if (unmatched > 0) {
    complain(console, displayPath(invocation.archive) + ": unchanged");
    return kExitTrouble;
  }
  NoList list;
  for (const int row : rows) {
    engine::deleteRow(*session->state, list, row);
  }
  return writeArchive(console, *session, invocation.quiet, true);
}

}  // namespace lundrove::cli
