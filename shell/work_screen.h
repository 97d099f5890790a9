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

// The path box text, at most 259 characters; empty when there is no work
// screen. `usable` is false when the user typed a character that
// Windows-1252 lacks or more than 259 characters (`text` is empty then).
struct PathBoxText {
  std::string text;
  bool usable = true;
};
[[nodiscard]] PathBoxText pathBoxText(const Shell& shell);

}  // namespace lundrove::shell
