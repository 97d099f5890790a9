#include "shell/dropped_files.h"

#include "shell/command_steps.h"

namespace lundrove::shell {

void onDroppedFiles(Shell& shell, const std::vector<platform::HandedPath>& files) {
  if (files.empty()) {
    return;
  }
  const platform::WindowHandle session = currentSession(shell);
  if (!session) {
    openHandedArchive(shell, files.front());
    return;
  }
  for (const platform::HandedPath& file : files) {
    // Boxes let other commands run: stop once this archive is closed.
    if (!stillShown(shell, session)) {
      return;
    }
    addHandedFile(shell, file);
  }
}

}  // namespace lundrove::shell
