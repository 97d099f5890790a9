// The folder the extract-to dialog starts with on Windows: the root of
// drive C:, as the dialog's template has it.
#include "shell/extract_to_dialog.h"

namespace lundrove::shell {

std::string startFolderText() {
  return "C:\\";
}

}  // namespace lundrove::shell
