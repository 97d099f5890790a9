// The folder the extract-to dialog starts with on a POSIX system: the
// user's home folder.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "shell/extract_to_dialog.h"
#include "shell/window_paths.h"
#include "system/system_path.h"

namespace lundrove::shell {
namespace {

// The home folder in the system's encoding: $HOME, else the user database.
std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return home;
  }
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return {};
}

}  // namespace

std::string startFolderText() {
  const std::string home = homeFolder();
  if (home.empty()) {
    return {};
  }
  std::string text = withFolderSeparator(home);
  if (system::pathCharacters(text) > kMaxPathLength || !system::systemPath(text)) {
    return {};
  }
  return text;
}

}  // namespace lundrove::shell
