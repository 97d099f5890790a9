// The command dispatcher, the quit sequence and the two screen states.
#include "shell/commands.h"

#include "shell/command_steps.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "shell/notes.h"
#include "shell/window_paths.h"
#include "shell/work_screen.h"

namespace lundrove::shell {
namespace {

// Close is enabled exactly when Create and Open are grayed, so each call sets all three items and
// neither state depends on the one before.
void setMenuStates(Shell& shell, bool editing) {
  const std::uint32_t idleItems = editing ? platform::MF_GRAYED : platform::MF_ENABLED;
  const std::uint32_t editingItems = editing ? platform::MF_ENABLED : platform::MF_GRAYED;
  (void)shell.platform.enableMenuItem(shell.menu, kCmdClosePak, editingItems);
  (void)shell.platform.enableMenuItem(shell.menu, kCmdCreatePak, idleItems);
  (void)shell.platform.enableMenuItem(shell.menu, kCmdOpenPak, idleItems);
}

}  // namespace

platform::WindowHandle currentSession(const Shell& shell) {
  // Both tests are needed for a session: a work screen recorded as present whose list window no
  // longer exists counts as none.
  if (!shell.work.present() || !shell.platform.isWindow(shell.work.list)) {
    return {};
  }
  return shell.work.list;
}

bool stillShown(const Shell& shell, platform::WindowHandle session) {
  // The session is tested first because two empty handles compare equal: without that, a command
  // holding no session would pass as still shown while Idle.
  return session && currentSession(shell) == session;
}

bool confirmedPath(Shell& shell, const platform::FileDialogResult& chosen) {
  // Only a refused path gets a box; any other outcome but Confirmed returns false silently.
  if (chosen.outcome == platform::FileDialogOutcome::Refused) {
    showError(shell, unusablePathText({}));
  }
  return chosen.outcome == platform::FileDialogOutcome::Confirmed;
}

void enterEditing(Shell& shell) {
  setBackground(shell, 2);
  // The work screen must exist before its path box can be filled, and the state's archive path
  // must already be set by the caller, since the box shows it.
  createWorkScreen(shell);
  (void)shell.platform.setWindowPath(shell.work.pathBox, shell.state->archivePath());
  setMenuStates(shell, true);
}

void enterIdle(Shell& shell) {
  // Once the work screen is torn down, a command waiting on a box finds its session gone and
  // stops.
  teardownWorkScreen(shell);
  setMenuStates(shell, false);
  setBackground(shell, 1);
}

void onCommand(Shell& shell, std::uint32_t id) {
  switch (id) {
    case kCmdCreatePak:
      createArchiveCommand(shell);
      return;
    case kCmdOpenPak:
      openArchiveCommand(shell);
      return;
    case kCmdClosePak:
      closeArchiveCommand(shell);
      return;
    case kCmdQuit:
      quitSequence(shell);
      return;
    case kCmdAbout:
      showAbout(shell);
      return;
    case kBtnBuildPak:
      buildArchiveCommand(shell);
      return;
    case kBtnAddFile:
      addFileCommand(shell);
      return;
    case kBtnNotes:
      openNotes(shell);
      return;
    case kBtnDeleteFile:
      deleteFileCommand(shell);
      return;
    case kBtnClearAll:
      clearAllCommand(shell);
      return;
    case kBtnExtractOne:
      extractOneCommand(shell);
      return;
    case kBtnExtractAll:
      extractAllCommand(shell);
      return;
    default:
      return;
  }
}

void quitSequence(Shell& shell) {
  // Asked again when, while the box was open, another archive was opened
  // and edited: the answer was about the one before.
  while (shell.state->unsavedFlag()) {
    // Taken before the box opens, to tell afterwards which archive the answer was about.
    const platform::WindowHandle session = currentSession(shell);
    if (!askCloseConfirmation(shell)) {
      return;
    }
    // Compared directly, not with stillShown, so that no session before and after also counts as
    // the same. If archive A was closed and B opened during the box, the handles differ and the
    // loop reads the flag again: it asks about B when B has unsaved edits, and otherwise ends.
    if (currentSession(shell) == session) {
      break;
    }
  }
  // Reached only with nothing unsaved or after a yes; a refusal returns above with the archive
  // still open.
  shell.state->closeArchive();
  shell.platform.postQuitMessage(0);
}

}  // namespace lundrove::shell
