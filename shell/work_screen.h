#pragma once

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace lundrove::shell {

// Creates the path box (empty), the list and the seven buttons over the
// work background, each shown and given the default GUI font; the focus goes
// to the build button.
void createWorkScreen(Shell& shell);

// Hides, then destroys every work-screen control, then blanks the counter.
void teardownWorkScreen(Shell& shell);

// The path box text, a path of the system of at most 259 characters; empty
// when there is no work screen. `usable` is false when the user typed more
// than 259 characters or what no path has (`text` is empty then).
struct PathBoxText {
  std::string text;
  bool usable = true;
};
[[nodiscard]] PathBoxText pathBoxText(const Shell& shell);

}  // namespace lundrove::shell
