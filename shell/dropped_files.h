#pragma once

#include <vector>

#include "platform/platform.h"
#include "shell/shell.h"

namespace lundrove::shell {

// Files dropped on the main window. While Idle the first one is opened as
// "&Ouvrir un PAK" would open it, and the others are left alone, as on the
// command line. On the work screen each one is added as "&Ajouter un
// fichier..." adds it, in the order given, with its own box when refused;
// once that work screen is closed (while a box was open) the rest are left.
void onDroppedFiles(Shell& shell, const std::vector<platform::HandedPath>& files);

}  // namespace lundrove::shell
