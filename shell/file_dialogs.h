#pragma once

// The four file dialogs of the program. Each is owned by the main window,
// uses the filter and the default extension "txt" of its use, and leaves the
// current folder at the chosen file's folder when confirmed.

#include "platform/platform.h"
#include "shell/shell.h"

namespace lundrove::shell {

// "Créer un nouveau fichier PAK": the path and title of a new archive.
[[nodiscard]] platform::FileDialogResult askCreatePath(Shell& shell);
// "Ouvrir un fichier PAK": the path and title of an archive to open.
[[nodiscard]] platform::FileDialogResult askOpenPath(Shell& shell);
// "Ajouter un fichier PAK": the path of a file to add and its title.
[[nodiscard]] platform::FileDialogResult askAddFile(Shell& shell);
// "Extraire un fichier... ": the path to write one row to (no title).
[[nodiscard]] platform::FileDialogResult askExtractPath(Shell& shell);

// The requests the four dialogs make.
[[nodiscard]] platform::FileDialogRequest createArchiveRequest(const Shell& shell);
[[nodiscard]] platform::FileDialogRequest openArchiveRequest(const Shell& shell);
[[nodiscard]] platform::FileDialogRequest addFileRequest(const Shell& shell);
[[nodiscard]] platform::FileDialogRequest extractFileRequest(const Shell& shell);

}  // namespace lundrove::shell
