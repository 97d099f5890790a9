// The work-screen buttons: build, add, delete, clear and the two
// extractions. The notes button is in notes.cpp.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "display/progress_window.h"
#include "engine/entry_edits.h"
#include "engine/extraction.h"
#include "engine/rebuild.h"
#include "shell/command_steps.h"
#include "shell/extract_to_dialog.h"
#include "shell/file_dialogs.h"
#include "shell/messages.h"
#include "shell/table_lines.h"
#include "shell/window_paths.h"
#include "shell/work_screen.h"
#include "system/file_title.h"
#include "system/win1252.h"

namespace lundrove::shell {
namespace {

// The guard of the file commands: a live row, else the no-files box.
bool hasLiveRows(Shell& shell) {
  if (shell.state->table().liveCount() > 0) {
    return true;
  }
  showNoFiles(shell);
  return false;
}

// Adds the file at `path` as a new row named after its `title` (both the
// system's); a refusal gets its box. The list holds at most kMaxRows rows,
// and an entry's name is Windows-1252.
void addChosenFile(Shell& shell, std::string_view path, std::string_view title) {
  if (const std::optional<engine::Failure> f = windowPathFailure(path, -1)) {
    showFailure(shell, ErrorNumber::kCannotAdd, *f);
    return;
  }
  const std::optional<std::string> name = system::utf8ToWin1252(title);
  if (!name) {
    showError(shell, titleNotInWin1252Text(path, title));
    return;
  }
  if (shell.state->table().rowCount() >= kMaxRows) {
    showFailure(shell, ErrorNumber::kCannotAdd,
                engine::Failure{engine::FailureKind::kTableFull, std::string(path)});
    return;
  }
  if (const engine::AddResult added = engine::addExternalFile(*shell.state, path, *name);
      !added.ok()) {
    showFailure(shell, ErrorNumber::kCannotAdd, added.status.failure());
    return;
  }
  listAddedRow(shell, *name);
}

// The stamp of the archive file open now; none when it cannot be read.
std::optional<system::FileStamp> openArchiveStamp(const engine::ArchiveState& state) {
  system::FileStamp stamp;
  if (!state.archiveHandle().isOpen() || state.archiveHandle().stamp(stamp) != 0) {
    return std::nullopt;
  }
  return stamp;
}

// Whether the build may go on over `path`: when it names the archive this
// program opened or wrote, and another program changed or replaced that file
// since, the user is asked first.
bool mayReplace(Shell& shell, const std::string& path) {
  if (!shell.archiveStamp || path != shell.state->archivePath()) {
    return true;
  }
  system::FileStamp now;
  if (system::stampOf(path, now) == 0 && now == *shell.archiveStamp) {
    return true;
  }
  return askReplaceChangedArchive(shell);
}

// The guard of the commands on the selected line: a selected line, else a
// box saying there is none.
bool hasSelectedLine(Shell& shell) {
  if (selectedLine(shell) >= 0) {
    return true;
  }
  showError(shell, noSelectionText());
  return false;
}

}  // namespace

void buildArchiveCommand(Shell& shell) {
  if (!currentSession(shell)) {
    return;
  }
  engine::ArchiveState& state = *shell.state;
  state.setUnsavedFlag(false);
  const PathBoxText path = pathBoxText(shell);
  if (!path.usable || path.text.empty()) {
    state.setUnsavedFlag(true);
    showError(shell, path.usable ? emptyBuildPathText() : unusablePathText({}));
    return;
  }
  const std::string& target = path.text;
  if (const std::optional<engine::Failure> f = windowPathFailure(target, -1)) {
    state.setUnsavedFlag(true);
    showFailure(shell, ErrorNumber::kBuildFailed, *f);
    return;
  }
  const platform::WindowHandle session = currentSession(shell);
  const bool replace = mayReplace(shell, target);
  if (!stillShown(shell, session)) {
    return;  // the archive was closed while the box was open
  }
  if (!replace) {
    state.setUnsavedFlag(true);  // No: the edits stay, in no file yet
    return;
  }
  engine::Status built;
  {
    display::ProgressWindow progress(shell.platform, shell.progressText, shell.mainWindow);
    built = engine::rebuildArchive(state, target, progress);
  }
  if (!built.ok()) {
    // The edits are in no file yet: Close and Quit must still ask.
    state.setUnsavedFlag(true);
    showFailure(shell, ErrorNumber::kBuildFailed, built.failure());
    return;
  }
  // The archive now open is the file just written.
  state.setArchiveTitle(windowPathOf(system::fileTitle(state.archivePath())));
  shell.archiveStamp = openArchiveStamp(state);
}

void addFileCommand(Shell& shell) {
  const platform::WindowHandle session = currentSession(shell);
  if (!session) {
    return;
  }
  shell.state->setUnsavedFlag(true);
  const platform::FileDialogResult chosen = askAddFile(shell);
  if (!confirmedPath(shell, chosen) || !stillShown(shell, session)) {
    return;
  }
  addChosenFile(shell, chosen.path, chosen.title);
}

void addHandedFile(Shell& shell, const platform::HandedPath& handed) {
  if (!currentSession(shell)) {
    return;
  }
  shell.state->setUnsavedFlag(true);
  if (handed.status != platform::PathStatus::Ok) {
    showError(shell, unusablePathText(handed.shown));
    return;
  }
  addChosenFile(shell, handed.path, system::fileTitle(handed.path));
}

void deleteFileCommand(Shell& shell) {
  if (!currentSession(shell) || !hasLiveRows(shell)) {
    return;
  }
  shell.state->setUnsavedFlag(true);
  const int index = selectedLine(shell);
  listDeletedRow(shell, index, engine::deleteRow(*shell.state, index));
}

void clearAllCommand(Shell& shell) {
  const platform::WindowHandle session = currentSession(shell);
  if (!session || !hasLiveRows(shell)) {
    return;
  }
  shell.state->setUnsavedFlag(true);
  if (!askClearConfirmation(shell) || !stillShown(shell, session)) {
    return;  // No, or the archive was closed while the box was open
  }
  // A build may have run while the box was open: the emptied table is in no
  // file yet.
  shell.state->setUnsavedFlag(true);
  engine::clearAll(*shell.state);
  listEmptied(shell);
}

void extractOneCommand(Shell& shell) {
  const platform::WindowHandle session = currentSession(shell);
  if (!session || !hasLiveRows(shell) || !hasSelectedLine(shell)) {
    return;
  }
  const platform::FileDialogResult chosen = askExtractPath(shell);
  if (!confirmedPath(shell, chosen) || !stillShown(shell, session) || !hasSelectedLine(shell)) {
    return;
  }
  const int index = selectedLine(shell);
  engine::ExtractionReport report;
  if (std::optional<engine::Failure> f = windowPathFailure(chosen.path, index)) {
    report.failures.push_back(std::move(*f));
  } else {
    display::ProgressWindow progress(shell.platform, shell.progressText, shell.mainWindow);
    report = engine::extractRow(*shell.state, index, chosen.path, progress);
  }
  reportExtraction(shell, report);
}

void extractAllCommand(Shell& shell) {
  if (!currentSession(shell) || !hasLiveRows(shell)) {
    return;
  }
  (void)showExtractToDialog(shell);
}

void extractAllInto(Shell& shell, std::string_view folder) {
  engine::ExtractionReport report;
  if (std::optional<engine::Failure> f = windowPathFailure(folder, -1)) {
    report.failures.push_back(std::move(*f));
  } else {
    display::ProgressWindow progress(shell.platform, shell.progressText, shell.mainWindow);
    report = engine::extractAll(*shell.state, folder, kMaxPathLength, progress);
  }
  reportExtraction(shell, report);
}

void reportExtraction(Shell& shell, const engine::ExtractionReport& report) {
  if (report.ok() && report.replaced.empty()) {
    return;
  }
  // Why each row whose name gives no file cannot have one.
  std::unordered_map<int, engine::NameProblem> problems;
  for (const engine::UnusableName& unusable : report.unusableNames) {
    problems.emplace(unusable.row, unusable.refusal.problem);
  }
  std::vector<ExtractFailureLine> lines;
  lines.reserve(report.failures.size());
  for (const engine::Failure& failure : report.failures) {
    const auto problem = problems.find(failure.row);
    lines.push_back({rowName(shell, failure.row), failure,
                     problem != problems.end() ? problem->second : engine::NameProblem::kNone});
  }
  std::vector<ReplacedLine> replaced;
  replaced.reserve(report.replaced.size());
  for (const engine::Replacement& r : report.replaced) {
    replaced.push_back({rowName(shell, r.row), r.row, rowName(shell, r.byRow), r.byRow});
  }
  showError(shell, extractFailedText(lines, replaced));
}

}  // namespace lundrove::shell
