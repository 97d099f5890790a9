#pragma once

#include <cstdint>

#include "shell/shell.h"

namespace lundrove::shell {

// Runs the menu or button command with this identifier; unknown ones do
// nothing.
void onCommand(Shell& shell, std::uint32_t id);

// Quit and the close box: asks when there are unsaved edits, then ends the
// message loop.
void quitSequence(Shell& shell);

}  // namespace lundrove::shell
