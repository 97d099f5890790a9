// The create, open, add and extract-one file dialogs.
#include "shell/file_dialogs.h"

#include <string>

namespace lundrove::shell {
namespace {

using platform::OFN_EXPLORER;
using platform::OFN_HIDEREADONLY;
using platform::OFN_OVERWRITEPROMPT;
using platform::OFN_PATHMUSTEXIST;

// Used where a file will be written: the overwrite prompt asks the user before an existing file is
// chosen as the target.
constexpr std::uint32_t kSaveFlags =
    OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
// Only the folder is required to exist, not the file, so callers depend on the engine's status to
// report a file that cannot be opened.
constexpr std::uint32_t kOpenFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;

constexpr std::string_view kPakFilter = "Fichier PAK (*.pak)";

// Fills in what the four dialogs share. The owner is read from the Shell at each call, so the main
// window must exist by then, and the default extension is the same whatever the pattern.
platform::FileDialogRequest request(const Shell& shell, std::string_view title,
                                    std::string_view description, std::string_view pattern,
                                    std::uint32_t flags, bool wantTitle) {
  platform::FileDialogRequest made;
  made.owner = shell.mainWindow;
  made.title = std::string(title);
  made.filterDescription = std::string(description);
  made.filterPattern = std::string(pattern);
  made.defaultExtension = "txt";
  made.flags = flags;
  made.wantTitle = wantTitle;
  return made;
}

}  // namespace

// The title is split into two literals because a hex escape takes in every hex digit that follows:
// joined up, the "e" of "er" would be read as part of \xE9.
platform::FileDialogRequest createArchiveRequest(const Shell& shell) {
  return request(shell,
                 "Cr\xE9"
                 "er un nouveau fichier PAK",
                 kPakFilter, "*.pak", kSaveFlags, true);
}

// The title is requested because chooseArchive stores it as archiveTitle along with the path.
platform::FileDialogRequest openArchiveRequest(const Shell& shell) {
  return request(shell, "Ouvrir un fichier PAK", kPakFilter, "*.pak", kOpenFlags, true);
}

// The title is passed on with the path to addExternalFile when the row is added.
platform::FileDialogRequest addFileRequest(const Shell& shell) {
  return request(shell, "Ajouter un fichier PAK", "Tous types de Fichiers (*.*)", "*.*", kOpenFlags,
                 true);
}

// No title is requested, as extractOneCommand uses just the path. The save flags apply because the
// chosen file is written to.
platform::FileDialogRequest extractFileRequest(const Shell& shell) {
  return request(shell, "Extraire un fichier... ", "Tous types de Fichier (*.*)", "*.*", kSaveFlags,
                 false);
}

platform::FileDialogResult askCreatePath(Shell& shell) {
  return shell.platform.getSaveFileName(createArchiveRequest(shell));
}

platform::FileDialogResult askOpenPath(Shell& shell) {
  return shell.platform.getOpenFileName(openArchiveRequest(shell));
}

platform::FileDialogResult askAddFile(Shell& shell) {
  return shell.platform.getOpenFileName(addFileRequest(shell));
}

platform::FileDialogResult askExtractPath(Shell& shell) {
  return shell.platform.getSaveFileName(extractFileRequest(shell));
}

}  // namespace lundrove::shell
