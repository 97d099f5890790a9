// Create, Open and Close: the menu commands that move between Idle and
// Editing.
#include <string>

#include "engine/archive_reader.h"
#include "engine/entry_edits.h"
#include "engine/pak_format.h"
#include "shell/command_steps.h"
#include "shell/file_dialogs.h"
#include "shell/messages.h"
#include "shell/table_lines.h"
#include "shell/window_paths.h"
#include "shell/work_screen.h"
#include "system/file.h"
#include "system/file_title.h"

namespace lundrove::shell {
namespace {

// No rows listed any more; what they held stays until overwritten.
void forgetRows(engine::ArchiveState& state) {
  state.table().clear();
}

// The start of Create and Open: an empty table, before the dialog.
void resetTable(Shell& shell) {
  engine::resetArchive(*shell.state);
}

void showOpenFailure(Shell& shell, const engine::Failure& failure) {
  if (failure.kind == engine::FailureKind::kNotAnArchive) {
    showNotAnArchive(shell);
  } else {
    showFailure(shell, ErrorNumber::kCannotOpen, failure);
  }
}

// The start shared by Create and Open, reachable only while Idle: an empty
// table, then the dialog. True when a path was chosen and nothing opened an
// archive meanwhile; the path and title are then the archive's.
bool chooseArchive(Shell& shell, platform::FileDialogResult (*ask)(Shell&)) {
  if (currentSession(shell)) {
    return false;
  }
  resetTable(shell);
  const platform::FileDialogResult chosen = ask(shell);
  if (!confirmedPath(shell, chosen) || currentSession(shell)) {
    return false;
  }
  if (const std::optional<engine::Failure> f = windowPathFailure(chosen.path, -1)) {
    showFailure(shell, ErrorNumber::kCannotOpen, *f);
    return false;
  }
  shell.state->setArchivePath(chosen.path);
  // The title is shown in the close confirmation, in Windows-1252.
  shell.state->setArchiveTitle(windowPathOf(chosen.title));
  return true;
}

}  // namespace

void createArchiveCommand(Shell& shell) {
  if (!chooseArchive(shell, askCreatePath)) {
    return;
  }
  engine::ArchiveState& state = *shell.state;
  state.setUnsavedFlag(true);
  shell.archiveStamp.reset();  // nothing opened: the first build makes the file
  showLiveCount(shell);
  enterEditing(shell);
}

void openArchiveCommand(Shell& shell) {
  if (!chooseArchive(shell, askOpenPath)) {
    return;
  }
  openChosenArchive(shell);
}

void openHandedArchive(Shell& shell, const platform::HandedPath& handed) {
  if (currentSession(shell)) {
    return;  // Open is reachable only while Idle
  }
  resetTable(shell);
  if (handed.status != platform::PathStatus::Ok) {
    showError(shell, unusablePathText(handed.shown));
    return;
  }
  // As a confirmed open dialog: the file's folder becomes the current one.
  // A folder that cannot be entered holds no file that can be opened: the
  // open below then fails with its box.
  (void)shell.platform.setCurrentFolderOf(handed.path);
  shell.state->setArchivePath(handed.path);
  shell.state->setArchiveTitle(windowPathOf(system::fileTitle(handed.path)));
  openChosenArchive(shell);
}

void openChosenArchive(Shell& shell) {
  engine::ArchiveState& state = *shell.state;
  state.closeArchive();
  shell.archiveStamp.reset();
  if (const engine::Status checked = engine::checkArchive(state, state.archivePath());
      !checked.ok()) {
    showOpenFailure(shell, checked.failure());
    return;
  }
  if (system::FileStamp stamp; state.archiveHandle().stamp(stamp) == 0) {
    shell.archiveStamp = stamp;
  }
  // Refused before the work screen is made: the list has no room for it.
  const std::uint32_t records = engine::recordCount(state.readHeader().dirLength);
  if (records > static_cast<std::uint32_t>(kMaxRows)) {
    state.closeArchive();
    showError(shell, tooManyFilesText(windowPathOf(state.archivePath()), records));
    return;
  }

  state.setUnsavedFlag(true);
  enterEditing(shell);
  const platform::WindowHandle session = currentSession(shell);
  const engine::LoadResult loaded = engine::loadDirectory(state, kMaxRows);
  if (!loaded.status.ok()) {
    // Nothing usable was read: back to Idle before telling the user.
    state.closeArchive();
    state.setUnsavedFlag(false);
    forgetRows(state);
    enterIdle(shell);
    showOpenFailure(shell, loaded.status.failure());
    return;
  }
  listLoadedRows(shell);
  if (loaded.damagedRows > 0 && stillShown(shell, session)) {
    showError(shell, damagedEntriesText(loaded.damagedRows));
  }
}

void closeArchiveCommand(Shell& shell) {
  const platform::WindowHandle session = currentSession(shell);
  if (!session) {
    return;  // nothing open
  }
  engine::ArchiveState& state = *shell.state;
  if (state.unsavedFlag()) {
    if (!askCloseConfirmation(shell) || !stillShown(shell, session)) {
      return;  // No, or that archive was closed meanwhile
    }
  }
  state.closeArchive();
  state.setUnsavedFlag(false);
  enterIdle(shell);
  forgetRows(state);
}

}  // namespace lundrove::shell
