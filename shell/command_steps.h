#pragma once

// The commands behind onCommand, one per identifier, and the steps they
// share. Every command that waits for a box or a dialog looks at the state
// again when it returns: other commands may have run meanwhile.

#include <string_view>

#include "engine/extraction.h"
#include "shell/shell.h"

namespace lundrove::shell {

// Menu commands.
void createArchiveCommand(Shell& shell);
void openArchiveCommand(Shell& shell);
void closeArchiveCommand(Shell& shell);

// Open without its dialog, from a path the desktop handed over (the command
// line, a drop on the Idle window): the same checks and boxes, and the
// file's folder becomes the current one. Only while Idle.
void openHandedArchive(Shell& shell, const platform::HandedPath& handed);
// Open's steps once archivePath and archiveTitle name the chosen file.
void openChosenArchive(Shell& shell);

// Work-screen buttons.
void buildArchiveCommand(Shell& shell);
void addFileCommand(Shell& shell);
void deleteFileCommand(Shell& shell);
void clearAllCommand(Shell& shell);
void extractOneCommand(Shell& shell);
void extractAllCommand(Shell& shell);

// "&Ajouter un fichier..." without its dialog, for a file dropped on the
// work screen: the same checks and boxes.
void addHandedFile(Shell& shell, const platform::HandedPath& handed);

// Idle and Editing: the pictures, the work screen and the menu states.
void enterEditing(Shell& shell);
void enterIdle(Shell& shell);

// The work screen being shown now, as a token that never comes back once
// that screen is gone: its list's handle. None while Idle.
[[nodiscard]] platform::WindowHandle currentSession(const Shell& shell);
// Whether the work screen of `session` is still the one shown.
[[nodiscard]] bool stillShown(const Shell& shell, platform::WindowHandle session);

// Whether a file dialog gave a path; a refused one is told to the user.
[[nodiscard]] bool confirmedPath(Shell& shell, const platform::FileDialogResult& chosen);

// Extracts every live row into `folder` (ending in "/" or empty) with a
// progress window, then shows one box listing the files that failed.
void extractAllInto(Shell& shell, std::string_view folder);

// One box for an extraction's failures and replaced files; nothing when it had
// neither.
void reportExtraction(Shell& shell, const engine::ExtractionReport& report);

}  // namespace lundrove::shell
