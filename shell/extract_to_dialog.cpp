// The extract-to dialog and its procedure.
#include "shell/extract_to_dialog.h"

#include "shell/command_steps.h"
#include "shell/messages.h"
#include "system/file.h"

namespace lundrove::shell {
namespace {

void confirm(Shell& shell, platform::WindowHandle dialog) {
  const platform::TextResult folder =
      shell.platform.getWindowPath(shell.platform.dialogItem(dialog, kExtractToFolderId));
  if (folder.status == platform::TextStatus::NotRepresentable ||
      folder.status == platform::TextStatus::TooLong) {
    // The dialog stays open so that the folder can be corrected.
    showError(shell, unusablePathText({}));
    return;
  }
  // Any other failed read ends without a box, and the dialog stays open.
  if (folder.status != platform::TextStatus::Ok) {
    return;
  }
  // The folder is read and copied before the dialog is destroyed, because its folder line goes
  // with it. Destroying it before the extraction also means the same dialog cannot be confirmed
  // again while progress or a failure box is shown.
  const std::string target = withFolderSeparator(folder.text);
  shell.platform.destroyWindow(dialog);
  extractAllInto(shell, target);
}

}  // namespace

std::string withFolderSeparator(std::string_view folder) {
  std::string text(folder);
  // A last part that starts at the very end means the text already ends in a separator. With "/"
  // as separator, "/home/a" becomes "/home/a/", while "/home/a/" and an empty text stay as they
  // are.
  if (!text.empty() && system::lastPartStart(text) != text.size()) {
    text.push_back(system::kPathSeparator);
  }
  return text;
}

platform::WindowHandle showExtractToDialog(Shell& shell) {
  // The procedure keeps running after this function returns, so the shell it captures by reference
  // must outlive the dialog. It works on the handle it is passed, which keeps several open dialogs
  // apart.
  auto procedure = [&shell](platform::WindowHandle dialog, std::uint32_t message,
                            std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
    switch (message) {
      case platform::WM_INITDIALOG:
        return 1;
      case platform::WM_CLOSE:
        shell.platform.destroyWindow(dialog);
        return 0;
      case platform::WM_COMMAND:
        if (platform::loWord(wParam) == kExtractToConfirmId) {
          confirm(shell, dialog);
        } else if (platform::loWord(wParam) == kExtractToCancelId) {
          shell.platform.destroyWindow(dialog);
        }
        return 0;
      default:
        return 0;
    }
  };
  // Owned by the main window, which stays usable: the dialog is kept over
  // it rather than lost behind it.
  const platform::WindowHandle dialog =
      shell.platform.createDialog(kExtractToDialogId, shell.mainWindow, procedure);
  // The folder line is filled only once the dialog exists; a failed creation returns the empty
  // handle.
  if (dialog) {
    (void)shell.platform.setWindowPath(shell.platform.dialogItem(dialog, kExtractToFolderId),
                                       startFolderText());
  }
  return dialog;
}

}  // namespace lundrove::shell
